// The job journal's hooks and scope, and the one place where what the journal reports
// is shown.
#include "db/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/control.h"
#include "db/backup.h"
#include "db/change_log.h"
#include "db/job_journal.h"
#include "db/plan.h"
#include "db/restore.h"
#include "db/running_job.h"
#include "db/specs.h"
#include "system/dos_path.h"
#include "system/files.h"
#include "system/folder_lock.h"
#include "system/path_parts.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"
#include "toolkit/msgbox.h"

namespace db {
namespace {

constexpr std::size_t kMessageWidth = 72;

std::string reason(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return "DISK FULL";
    case EACCES:
    case EPERM: return "NO PERMISSION";
    case EROFS: return "READ-ONLY DISK";
    case ELOOP:
    case EMLINK: return "A LINK";
    case EINVAL: return "NOT A PLAIN FILE";
    case EOVERFLOW: return "DAMAGED, LARGER THAN ITS FORMAT ALLOWS";
    default: return std::strerror(err);
  }
}

// The log names itself when it is what is wrong.
std::string log_reason(int err) {
  if (err == ELOOP || err == EMLINK || err == EINVAL)
    return std::string(kLogName) + " IS " + reason(err);
  return reason(err);
}

std::string fit(std::string text) {
  if (text.size() > kMessageWidth) text.resize(kMessageWidth);
  return text;
}

// A job writing over the files of a restore left unfinished would be undone in part
// when the restore is finished; kestrel-restore settles it, once KESTREL has left.
constexpr std::string_view kRestoreWaits =
    " INTERRUPTED RESTORE: LEAVE AND RUN kestrel-restore - NOTHING CHANGED ";

// Likewise a plan of changes left unfinished: finishing it would write over the job.
constexpr std::string_view kPlanWaits =
    " INTERRUPTED CHANGES: LEAVE AND RUN kestrel-restore - NOTHING CHANGED ";

// Why and where, the path cut from the left to fit the box; nothing was written.
std::string no_backup_text(const JournalNotice& notice) {
  std::string head = " NO BACKUP (" + reason(notice.error) + "): ";
  std::string tail = " - NOTHING CHANGED ";
  std::string where = notice.where;
  const std::size_t fixed = head.size() + tail.size();
  const std::size_t room = std::max<std::size_t>(fixed < kMessageWidth ? kMessageWidth - fixed : 0,
                                                 4);
  if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
  return fit(head + where + tail);
}

std::string notice_text(const JournalNotice& notice) {
  if (notice.kind == JournalNotice::Kind::NoBackup) return no_backup_text(notice);
  return fit(" CHANGE LOG NOT WRITTEN (" + log_reason(notice.error) + ") - THE JOB GOES ON ");
}

// What the journal reports reaches the screen here, as it happens: in the message box,
// a failed backup before anything is written.
void show(const state::SharedState& s, const JournalNotice& notice) {
  toolkit::MSGBOX(notice_text(notice), s.monochrome, s.mouse);
}

// Why the folder is no longer this run's to write.
std::string lock_lost_text(const sys::FolderLock& lock) {
  switch (lock.status()) {
    case sys::FolderLock::Status::Busy:
      return " LOCK LOST TO " + lock.holder() + " - NOTHING CHANGED ";
    case sys::FolderLock::Status::Refused:
      return " LOCK LOST: " + std::string(sys::kLockName) + " IS " + reason(lock.error()) +
             " - NOTHING CHANGED ";
    default:
      return " LOCK LOST (" + std::string(sys::kLockName) + ": " + reason(lock.error()) +
             ") - NOTHING CHANGED ";
  }
}

// A lock file removed (taken for a stale one) or replaced would let a second copy in:
// before a job's first write the run's lock must still be the folder's, taken again
// when it is not. A run that never had a lock (told at start-up) goes on without one
// unless another program holds the folder now.
void confirm_folder_lock(state::SharedState& s) {
  sys::FolderLock& lock = sys::run_folder_lock();
  if (lock.status() == sys::FolderLock::Status::None) return;
  const bool held = lock.status() == sys::FolderLock::Status::Held;
  const sys::FolderLock::Status now = lock.confirm();
  s.lock_fd = lock.fd();
  if (now == sys::FolderLock::Status::Held) return;
  if (!held && now == sys::FolderLock::Status::Unavailable) return;
  toolkit::MSGBOX(fit(lock_lost_text(lock)), s.monochrome, s.mouse);
  throw base::BackToMenu{};
}

// The running job's journal: only JobScope puts one into the state.
Journal* running(const state::SharedState& s) { return static_cast<Journal*>(s.journal); }

std::string_view extension(unsigned part) {
  switch (part) {
    case kRecordFile: return ".DBR";
    case kIndexFile: return ".DBI";
    default: return ".DEL";
  }
}

// The host path of a file of the data directory.
std::string data_file(const state::SharedState& s, int file, unsigned part) {
  return sys::host_path(s.data_dir + std::string(file_name(file)) + std::string(extension(part)));
}

void add_files(const state::SharedState& s, Journal& journal, const std::vector<JobFile>& files) {
  for (const JobFile& f : files) {
    for (unsigned part : {kRecordFile, kIndexFile, kDeletedFile}) {
      if ((f.parts & part) != 0) journal.add(sys::base_name(data_file(s, f.file, part)));
    }
  }
}

}  // namespace

std::vector<JobFile> reindex_files() {
  std::vector<JobFile> files{{state::CHARTER, kRecordFile}};
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f)
    files.push_back({f, kIndexFile | kDeletedFile});
  return files;
}

std::vector<JobFile> reindex_files(int file) {
  return {{state::CHARTER, kRecordFile}, {file, kIndexFile | kDeletedFile}};
}

// The job's journal, or the outer job's when one is running already. No job begins
// while a restore waits to be finished: that is told, and the main menu comes back.
JobScope::JobScope(state::SharedState& s, std::string_view job, const std::vector<JobFile>& files)
    : s_(s), unwinding_(std::uncaught_exceptions()) {
  if (s.journal == nullptr) {
    std::string dir = sys::directory_of(sys::host_path(s.data_dir + std::string(kLogName)));
    if (restore_interrupted(dir)) {
      toolkit::MSGBOX(std::string(kRestoreWaits), s.monochrome, s.mouse);
      throw base::BackToMenu{};
    }
    if (plan_interrupted(dir)) {
      toolkit::MSGBOX(std::string(kPlanWaits), s.monochrome, s.mouse);
      throw base::BackToMenu{};
    }
    own_ = std::make_unique<Journal>(std::string(job), dir,
                                     [&s](const JournalNotice& notice) { show(s, notice); });
    s.journal = own_.get();
  }
  add_files(s, *running(s), files);
}

JobScope::~JobScope() {
  if (own_ == nullptr) return;
  s_.backups_made += own_->backups_made();
  if (std::uncaught_exceptions() > unwinding_ && own_->unfinished()) {
    // Logging must not throw while the job unwinds; a failure was told on screen already.
    try {
      own_->note_cut_short();
    } catch (...) {
    }
  }
  s_.journal = nullptr;
}

void JobScope::ended_early(const std::string& why) {
  if (Journal* journal = running(s_)) journal->set_cause(why);
}

namespace {

// The first record file of the job that cannot be flushed: its file number and errno,
// or errno 0 when all are on disk.
std::pair<int, int> unflushed_record_file(const state::SharedState& s, const Journal& journal) {
  for (int file = state::CHARTER; file < state::kFileCount; ++file) {
    const int fd = s.channels[static_cast<std::size_t>(file + 1)].fd;
    if (fd < 0 || !journal.covers(sys::base_name(data_file(s, file, kRecordFile)))) continue;
    if (sys::fsync(fd) != 0) return {file, errno};
  }
  return {0, 0};
}

}  // namespace

// Only once every record is on disk does the job's entry go.
void JobScope::flush_records() {
  if (own_ == nullptr) return;
  const auto [file, err] = unflushed_record_file(s_, *own_);
  if (err != 0) {
    throw base::RuntimeError{sys::runtime_error_for_errno(err),
                             s_.data_dir + std::string(file_name(file)) + ".DBR"};
  }
  if (int clear_err = own_->clear_running(); clear_err != 0) {
    throw base::RuntimeError{sys::runtime_error_for_errno(clear_err),
                             s_.data_dir + std::string(kBackupDir) + "\\" +
                                 std::string(kRunningJobName)};
  }
}

void JobScope::flush_records_quietly() noexcept {
  if (own_ != nullptr && unflushed_record_file(s_, *own_).second == 0) own_->clear_running();
}

// The job's entry in BACKUP/ names every backup it made before anything is written.
void journal_before_write(state::SharedState& s, const std::string& host_path) {
  Journal* journal = running(s);
  if (journal == nullptr) return;
  if (!journal->begun()) confirm_folder_lock(s);
  const std::size_t made = journal->backups().size();
  journal->ensure_backup(sys::base_name(host_path));
  if (journal->backups().size() != made) journal->mark_running();
}

// The record as it is on disk before it is overwritten.
std::string journal_before_record(state::SharedState& s, int fd, int file, int record, int length) {
  if (s.journal == nullptr) return "";
  journal_before_write(s, data_file(s, file, kRecordFile));
  std::string bytes(static_cast<std::size_t>(length), ' ');
  off_t at = static_cast<off_t>(record - 1) * static_cast<off_t>(length);
  sys::IoResult r = sys::pread_full(fd, bytes.data(), bytes.size(), at);
  if (r.error != 0) {
    throw base::RuntimeError{sys::runtime_error_for_errno(r.error),
                             s.data_dir + std::string(file_name(file)) + ".DBR"};
  }
  return r.done == 0 ? "" : bytes;
}

// Records are named as the screens number them: the place in the file less one (the
// first record holds no data); the charter has its one record.
void journal_record_written(state::SharedState& s, int file, int record, std::string_view old_bytes,
                            std::string_view new_bytes) {
  Journal* journal = running(s);
  if (journal == nullptr) return;
  const std::string changes = describe_changes(s.specs[static_cast<std::size_t>(file)], old_bytes,
                                               new_bytes);
  const std::string which = file == state::CHARTER ? "charter record"
                                                   : "record " + std::to_string(record - 1);
  journal->written(std::string(file_name(file)) + " " + which);
  if (changes == kNoChange) return;
  journal->note(std::string(file_name(file)) + " | " + which + " | " + changes);
}

void journal_finished(state::SharedState& s) {
  if (Journal* journal = running(s)) journal->finish();
}

void journal_note(state::SharedState& s, std::string_view text) {
  if (Journal* journal = running(s)) journal->note(text);
}

}  // namespace db
