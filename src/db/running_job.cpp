// The entry of a writing job in BACKUP/ and what a start does with one left behind.
#include "db/running_job.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sstream>

#include "db/backup.h"
#include "db/change_log.h"
#include "db/replace_file.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace db {
namespace {

constexpr std::string_view kHeader = "KESTREL JOB 1";
// A job names a few backups; anything longer is not an entry.
constexpr std::size_t kLargestEntry = 4096;

std::string backups_dir(const std::string& data_dir) {
  return data_dir + "/" + std::string(kBackupDir);
}

std::string entry_path(const std::string& data_dir) {
  return backups_dir(data_dir) + "/" + std::string(kRunningJobName);
}

std::string entry_text(std::string_view job, const std::vector<std::string>& backups) {
  std::string text = std::string(kHeader) + "\njob " + std::string(job) + "\n";
  for (const std::string& folder : backups) text += "backup " + folder + "\n";
  return text + "end\n";
}

// The entry's lines; readable only when it is whole, from its header to its end line.
RunningJob parse_entry(const std::string& text) {
  RunningJob entry;
  entry.found = true;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return entry;
  if (!std::getline(lines, line) || !line.starts_with("job ")) return entry;
  entry.job = line.substr(4);
  while (std::getline(lines, line)) {
    if (line == "end") {
      entry.readable = true;
      return entry;
    }
    if (!line.starts_with("backup ")) return entry;
    entry.backups.push_back(line.substr(7));
  }
  return entry;
}

std::string in_backups(const std::string& folder) { return std::string(kBackupDir) + "/" + folder; }

constexpr std::string_view kCutShort =
    "cut short: the program or the machine stopped while the job wrote";

void log_and_clear(const std::string& data_dir, const RunningJob& entry, const std::string& text) {
  ChangeLog log(data_dir + "/" + std::string(kLogName));
  log.append(log_time(std::time(nullptr)) + " | " + (entry.job.empty() ? "job" : entry.job) +
             " | " + text);
  clear_running_job(data_dir);
}

bool holds(const BackupInfo& backup, const std::string& name) {
  return std::ranges::any_of(backup.files, [&](const BackupFile& f) { return f.name == name; });
}

// Whether every file of the job's backups is among those put back: a file the job may
// have written and the restore did not replace may still hold a torn record.
bool all_put_back(const std::string& data_dir, const RunningJob& entry,
                  const BackupInfo& restored) {
  for (const std::string& folder : entry.backups) {
    if (folder == restored.folder) continue;
    BackupInfo info;
    if (!check_backup(data_dir, folder, info).empty()) return false;
    for (const BackupFile& f : info.files) {
      if (!holds(restored, f.name)) return false;
    }
  }
  return true;
}

}  // namespace

int note_running_job(const std::string& data_dir, std::string_view job,
                     const std::vector<std::string>& backups) {
  return replace_own_file(entry_path(data_dir), entry_text(job, backups));
}

int clear_running_job(const std::string& data_dir) {
  if (sys::unlink(entry_path(data_dir)) != 0) return errno == ENOENT ? 0 : errno;
  sys::UniqueFd dir(sys::open(backups_dir(data_dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || sys::fsync(dir.get()) != 0) return errno;
  return 0;
}

// An entry is read through no link; one that cannot be read names no job or backup.
RunningJob running_job_left(const std::string& data_dir) {
  struct stat st {};
  if (sys::lstat_in(sys::Folder::current(), entry_path(data_dir), &st) != 0) return {};
  std::string text(kLargestEntry, '\0');
  sys::UniqueFd in(sys::open_file(entry_path(data_dir), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  const sys::IoResult r = in.get() < 0 ? sys::IoResult{0, errno}
                                       : sys::pread_full(in.get(), text.data(), text.size(), 0);
  text.resize(r.error == 0 ? r.done : 0);
  return parse_entry(text);
}

// What cannot be logged or removed here is said again by the next start.
RunningJob settle_running_job(const std::string& data_dir) {
  RunningJob entry = running_job_left(data_dir);
  if (!entry.found) return entry;
  std::string text = std::string(kCutShort) + ", and a record it wrote may be torn; ";
  if (entry.backups.empty()) text += "no backup is named";
  for (std::size_t k = 0; k < entry.backups.size(); ++k)
    text += (k == 0 ? "the files as they were are in " : " and ") + in_backups(entry.backups[k]);
  log_and_clear(data_dir, entry, text);
  return entry;
}

RestoredJob settle_restored_job(const std::string& data_dir, const BackupInfo& restored) {
  RestoredJob found{running_job_left(data_dir)};
  const RunningJob& entry = found.entry;
  if (!entry.readable || entry.backups.empty() || !all_put_back(data_dir, entry, restored))
    return found;
  log_and_clear(data_dir, entry,
                std::string(kCutShort) + "; the restore of " + in_backups(restored.folder) +
                    " put back whole every file it may have written");
  found.settled = true;
  return found;
}

}  // namespace db
