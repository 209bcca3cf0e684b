// Restoring a backup through a journal that outlives an interruption.
#include "db/restore.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

#include "db/change_log.h"
#include "db/replace_file.h"
#include "system/shown_path.h"
#include "system/sys_io.h"

namespace db {
namespace {

// Files of the program's own: never opened through a link, never handed to a child.
constexpr int kOwnFile = O_NOFOLLOW | O_CLOEXEC;

constexpr std::string_view kJournalHeader = "KESTREL RESTORE 1";
constexpr std::size_t kJournalMax = 4096;
constexpr std::array<std::string_view, 6> kSuiteFiles{"CHARTER", "LEAGUE", "TEAMS",
                                                      "ADULTS",  "PLAYER", "SPONSORS"};
constexpr std::array<std::string_view, 3> kSuiteParts{".DBR", ".DBI", ".DEL"};
// The data files get the permissions of a new file the program makes; a mode bit beyond
// these (executable, set-id, sticky) never survives a restore.
constexpr mode_t kDataFileBits = 0666;

std::string backup_root(const std::string& data_dir) { return sys::in_folder(data_dir, kBackupDir); }

std::string journal_path(const std::string& data_dir) {
  return sys::in_folder(backup_root(data_dir), kRestoreJournalName);
}

// A backup as the change log names it, the same on every system.
std::string in_backups(const std::string& folder) { return std::string(kBackupDir) + "/" + folder; }

// A backup as the user is shown it, in the system's separators.
std::string shown_backup(const std::string& folder) { return sys::in_folder(kBackupDir, folder); }

int sync_folder(const std::string& dir) {
  sys::UniqueFd fd(sys::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  return sys::fsync(fd.get()) == 0 ? 0 : errno;
}

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  return out;
}

// The journal: which backup goes back, and where the files as they were are.
struct Journal {
  std::string backup;
  std::string before;
};

// Written whole under a name of its own and renamed into place: a journal that exists
// is complete (db/replace_file.h).
int write_journal(const std::string& data_dir, const Journal& journal) {
  const std::string text = std::string(kJournalHeader) + "\nbackup " + journal.backup +
                           "\nbefore " + journal.before + "\nend\n";
  return replace_own_file(journal_path(data_dir), text);
}

int remove_journal(const std::string& data_dir) {
  if (sys::unlink(journal_path(data_dir)) != 0) return errno;
  return sync_folder(backup_root(data_dir));
}

// "" and the journal, or what is wrong with it.
std::string read_journal(const std::string& data_dir, Journal& journal) {
  const std::string path = journal_path(data_dir);
  sys::UniqueFd in(sys::open_file(path, O_RDONLY | kOwnFile));
  if (in.get() < 0) return "cannot open " + path + ": " + std::strerror(errno);
  struct stat st {};
  if (sys::fstat(in.get(), &st) != 0) return "cannot read " + path + ": " + std::strerror(errno);
  if (st.st_nlink > 1) return path + " has another name too (a hard link); not used";
  std::string text(kJournalMax, '\0');
  sys::IoResult r = sys::pread_full(in.get(), text.data(), text.size(), 0);
  if (r.error != 0) return "cannot read " + path + ": " + std::strerror(r.error);
  text.resize(r.done);
  std::istringstream lines(text);
  std::string header;
  std::string backup;
  std::string before;
  std::string end;
  std::getline(lines, header);
  std::getline(lines, backup);
  std::getline(lines, before);
  std::getline(lines, end);
  if (header != kJournalHeader || !backup.starts_with("backup ") ||
      !before.starts_with("before ") || end != "end") {
    return path + " is damaged";
  }
  journal.backup = backup.substr(7);
  journal.before = before.substr(7);
  return "";
}

void log_line(ChangeLog& log, const std::string& text) {
  log.append(log_time(std::time(nullptr)) + " | " + std::string(kRestoreJob) + " | " + text);
}

void log_files(ChangeLog& log, const BackupInfo& backup) {
  for (const BackupFile& file : backup.files) {
    log_line(log, file.name + (file.present ? " | restored" : " | removed (not in the backup)"));
  }
}

// A file about to be replaced keeps only the permission bits of a data file, so that
// the replacement, which takes the old file's mode, has no others.
std::string drop_extra_mode_bits(const std::string& data_dir, const BackupInfo& backup) {
  for (const BackupFile& file : backup.files) {
    const std::string path = sys::in_folder(data_dir, file.name);
    sys::UniqueFd fd(sys::open_file(path, O_RDONLY | O_CLOEXEC));  // a data file may be a link
    struct stat st {};
    if (fd.get() < 0 || sys::fstat(fd.get(), &st) != 0) continue;
    if ((st.st_mode & 07777 & ~kDataFileBits) == 0) continue;
    if (sys::fchmod(fd.get(), st.st_mode & kDataFileBits) != 0) {
      return "cannot change the permissions of " + path + ": " + std::strerror(errno);
    }
  }
  return "";
}

std::string put_back(const std::string& data_dir, const BackupInfo& backup) {
  if (std::string why = restorable(backup); !why.empty()) return why;
  if (std::string why = drop_extra_mode_bits(data_dir, backup); !why.empty()) return why;
  return restore_backup(data_dir, backup);
}

}  // namespace

bool is_suite_data_file(std::string_view name) {
  const std::string shout = upper(name);
  for (std::string_view file : kSuiteFiles) {
    for (std::string_view part : kSuiteParts) {
      if (shout == std::string(file) + std::string(part)) return true;
    }
  }
  return false;
}

std::string restorable(const BackupInfo& backup) {
  for (const BackupFile& file : backup.files) {
    if (!is_suite_data_file(file.name))
      return "the manifest names " + file.name + ", which is not a data file of the suite";
  }
  return "";
}

// Journal first, so that from the first replaced file on an interruption is found.
std::string restore_with_journal(const std::string& data_dir, const BackupInfo& backup,
                                 const std::string& before) {
  if (std::string why = restorable(backup); !why.empty()) return why;
  if (int err = write_journal(data_dir, {backup.folder, before}); err != 0) {
    return "cannot write " + journal_path(data_dir) + ": " + std::strerror(err);
  }
  if (std::string why = put_back(data_dir, backup); !why.empty()) return why;
  ChangeLog log(sys::in_folder(data_dir, kLogName));
  log_line(log, "backup " + in_backups(backup.folder) + " put back (" +
                    std::to_string(backup.files.size()) +
                    (backup.files.size() == 1 ? " file" : " files") +
                    "); the files as they were are in " + in_backups(before));
  log_files(log, backup);
  if (int err = remove_journal(data_dir); err != 0) {
    return "cannot remove " + journal_path(data_dir) + ": " + std::strerror(err);
  }
  return "";
}

// A journal that is a link to a file, or a FIFO, is still one left behind (and then
// refused when it is read).
bool restore_interrupted(const std::string& data_dir) {
  struct stat st {};
  return sys::stat(journal_path(data_dir), &st) == 0;
}

PendingRestore pending_restore(const std::string& data_dir) {
  PendingRestore pending;
  if (!restore_interrupted(data_dir)) return pending;
  pending.pending = true;
  Journal journal;
  if (!read_journal(data_dir, journal).empty()) return pending;
  pending.readable = true;
  pending.backup = journal.backup;
  pending.before = journal.before;
  return pending;
}

// Forward from the backup when it still checks, else back to the files as they were.
Recovery finish_interrupted_restore(const std::string& data_dir) {
  Recovery recovery;
  if (!restore_interrupted(data_dir)) return recovery;
  Journal journal;
  recovery.kind = Recovery::Kind::Failed;
  if (std::string why = read_journal(data_dir, journal); !why.empty()) {
    recovery.problem = why;
    return recovery;
  }
  recovery.backup = journal.backup;
  recovery.before = journal.before;
  ChangeLog log(sys::in_folder(data_dir, kLogName));
  BackupInfo info;
  std::string forward = check_backup(data_dir, journal.backup, info);
  if (forward.empty()) forward = put_back(data_dir, info);
  if (forward.empty()) {
    recovery.kind = Recovery::Kind::Finished;
    log_line(log, "interrupted restore of " + in_backups(journal.backup) + " finished");
    log_files(log, info);
    recovery.restored = info;
  } else {
    recovery.problem = forward;
    BackupInfo as_before;
    std::string back = check_backup(data_dir, journal.before, as_before);
    if (back.empty()) back = put_back(data_dir, as_before);
    if (!back.empty()) {
      recovery.problem = forward + "; " + back;
      return recovery;
    }
    recovery.kind = Recovery::Kind::RolledBack;
    log_line(log, "interrupted restore of " + in_backups(journal.backup) + " undone (" + forward +
                      "): " + in_backups(journal.before) + " put back");
    log_files(log, as_before);
  }
  if (int err = remove_journal(data_dir); err != 0) {
    recovery.kind = Recovery::Kind::Failed;
    recovery.problem = "cannot remove " + journal_path(data_dir) + ": " + std::strerror(err);
  }
  return recovery;
}

std::string recovery_text(const Recovery& recovery) {
  switch (recovery.kind) {
    case Recovery::Kind::None: return "";
    case Recovery::Kind::Finished:
      return "an interrupted restore of " + shown_backup(recovery.backup) + " was finished";
    case Recovery::Kind::RolledBack:
      return "an interrupted restore of " + shown_backup(recovery.backup) + " was undone (" +
             recovery.problem + "): the files are as they were before it";
    case Recovery::Kind::Failed:
      return "an interrupted restore could not be finished: " + recovery.problem;
  }
  return "";
}

}  // namespace db
