#pragma once
// Backups of data files: a dated folder under BACKUP/ in the data directory holding
// copies of the files a job may change and a manifest of their sizes and checksums.
// Used before every writing job and by kestrel-restore.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace db {

inline constexpr std::string_view kBackupDir = "BACKUP";
inline constexpr std::string_view kManifestName = "MANIFEST";
inline constexpr int kBackupsKept = 20;

// One file of a backup: its name in the data directory, whether it existed, and the
// size and CRC-32 of the copy.
struct BackupFile {
  std::string name;
  bool present = false;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// What a backup's manifest says.
struct BackupInfo {
  std::string folder;   // the folder's name under BACKUP/: YYYYMMDD_HHMMSS_job
  std::string created;  // "YYYY-MM-DD HH:MM:SS"
  std::string job;
  std::vector<BackupFile> files;
};

// The outcome of making a backup: errno 0 and the folder made, or the errno of the
// step that failed and the path it failed on (nothing is left half made).
struct BackupResult {
  int error = 0;
  std::string where;
  BackupInfo info;
};

// Copies the named files of the data directory (host path, no trailing "/") into a new
// folder BACKUP/<date>_<time>_<job>/ with its manifest; each copy and the folders are
// flushed to disk before it returns. A file that does not exist is listed as absent; a
// file larger than its format allows is refused as damaged (EOVERFLOW), anything but a
// regular file with EINVAL, BACKUP/ when it is a link with ELOOP. The folder is built
// under a name of this process's own and renamed, never over another, when complete.
BackupResult make_backup(const std::string& data_dir, std::string_view job,
                         const std::vector<std::string>& names, std::time_t when);

// What went wrong with a step on the backups: errno 0 when nothing did.
struct BackupProblem {
  int error = 0;
  std::string where;
};

// Removes all but the newest `keep` backups (season archives aside), and the unfinished folders this process
// left or a process that no longer runs left (another copy of the program may still be
// building its own). A backup that a restore or plan journal left in the folder names is
// kept, and every backup while that journal cannot be read (db/restore.h, db/plan.h). A link in place of
// a folder is refused, never followed. Returns the first removal that failed.
BackupProblem prune_backups(const std::string& data_dir, int keep);

// A season archive is a backup of every data file made before a new season, its job
// "season-YYYY-end" (YYYY the year of the season ending); pruning never removes one.
std::string season_archive_job(int year);
bool is_season_archive(std::string_view folder);

// The names of the finished backup folders, oldest first.
std::vector<std::string> list_backups(const std::string& data_dir);

// Reads a backup's manifest and checks every copy against it (a link in place of the
// folder or of a file in it is refused). Returns "" when the
// backup is complete and intact, else what is wrong; `info` holds what could be read.
std::string check_backup(const std::string& data_dir, const std::string& folder, BackupInfo& info);

// Puts the files of a checked backup back into the data directory, each replaced whole;
// a file that was absent is removed. Returns "" or what failed.
std::string restore_backup(const std::string& data_dir, const BackupInfo& info);

// CRC-32 (the common polynomial 0xEDB88320) of the bytes, continuing from `crc`.
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace db
