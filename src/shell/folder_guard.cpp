// The data folder's lock at start-up, and a restore, a plan or a job left unfinished there.
#include "shell/folder_guard.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "db/plan.h"
#include "db/restore.h"
#include "db/running_job.h"
#include "system/dos_path.h"
#include "system/folder_lock.h"
#include "system/path_parts.h"
#include "system/shown_path.h"
#include "system/sys_io.h"
#include "toolkit/msgbox.h"

namespace shell {
namespace {

// The message box holds one line of at most this many characters.
constexpr std::size_t kBoxWidth = 72;

std::string holder_text(const sys::FolderLock& lock) {
  if (!lock.holder_program().empty() && lock.holder_program() != "KESTREL") return lock.holder();
  std::string who = "another copy of KESTREL";
  if (lock.holder_pid() > 0) who += " (process " + std::to_string(lock.holder_pid()) + ")";
  return who;
}

void tell(const state::SharedState& s, const std::string& message) {
  toolkit::MSGBOX(message.substr(0, kBoxWidth), s.monochrome, s.mouse);
}

// Told when the folder could be written but not locked: a lock file this user may not
// write, or a file system that keeps no locks. A folder that cannot be written at all
// (missing, read-only, a failing disk) needs no lock and says so itself when written.
void tell_unlocked(const state::SharedState& s, const std::string& dir,
                   const sys::FolderLock& lock) {
  const int err = lock.error();
  struct stat st {};
  const bool file_there = sys::stat(dir + "/" + std::string(sys::kLockName), &st) == 0;
  if ((err == EACCES || err == EPERM) && file_there) {
    return tell(s, " NO FOLDER LOCK (" + std::string(sys::kLockName) +
                       " NOT WRITABLE HERE): ANOTHER COPY MAY WRITE ");
  }
  if (err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS)
    tell(s, " NO FOLDER LOCK (" + std::string(std::strerror(err)) + "): ANOTHER COPY COULD WRITE ");
}

// Whether the calling program handed the record files over open.
bool files_handed_over(const state::SharedState& s) {
  for (int c = 1; c <= state::kFileCount; ++c) {
    if (s.channels[c].fd >= 0) return true;
  }
  return false;
}

// Files handed over open would keep the old bytes after a restore replaced them, so a
// restore is finished only by a start that opens the files itself.
void finish_restore(const state::SharedState& s, const std::string& dir) {
  if (!db::restore_interrupted(dir)) return;
  if (files_handed_over(s))
    return tell(s, " INTERRUPTED RESTORE WAITS: LEAVE AND RUN kestrel-restore ");
  const db::Recovery recovery = db::finish_interrupted_restore(dir);
  switch (recovery.kind) {
    case db::Recovery::Kind::None: return;
    case db::Recovery::Kind::Finished:
      // Every file a job cut short may have written put back whole settles its entry, as
      // kestrel-restore does, so that it is not told too.
      db::settle_restored_job(dir, recovery.restored);
      return tell(s, " INTERRUPTED RESTORE FINISHED: " + recovery.backup + " ");
    case db::Recovery::Kind::RolledBack:
      return tell(s, " INTERRUPTED RESTORE UNDONE, FILES AS BEFORE IT - SEE KESTREL.LOG ");
    case db::Recovery::Kind::Failed:
      return tell(s, " INTERRUPTED RESTORE NOT FINISHED - RUN kestrel-restore ");
  }
}

// A plan cut short is finished in place; undoing it puts its backup back whole, which
// files handed over open would not see, so that too waits for a start of its own.
void finish_plan(const state::SharedState& s, const std::string& dir) {
  if (!db::plan_interrupted(dir)) return;
  if (files_handed_over(s))
    return tell(s, " INTERRUPTED CHANGES WAIT: LEAVE AND RUN kestrel-restore ");
  const db::PlanRecovery recovery = db::finish_interrupted_plan(dir);
  switch (recovery.kind) {
    case db::PlanRecovery::Kind::None: return;
    case db::PlanRecovery::Kind::Finished:
      return tell(s, " INTERRUPTED CHANGES FINISHED: " + recovery.job + " ");
    case db::PlanRecovery::Kind::RolledBack:
      return tell(s, " INTERRUPTED CHANGES UNDONE, FILES AS BEFORE THEM - SEE KESTREL.LOG ");
    case db::PlanRecovery::Kind::Failed:
      return tell(s, " INTERRUPTED CHANGES NOT FINISHED - RUN kestrel-restore ");
  }
}

// A job the program or the machine stopped while it wrote: said once, with the backup
// of the files as they were before it (the change log keeps it too).
void tell_job_cut_short(const state::SharedState& s, const std::string& dir) {
  const db::RunningJob left = db::settle_running_job(dir);
  if (!left.found) return;
  if (left.backups.empty()) return tell(s, " LAST JOB CUT SHORT - SEE KESTREL.LOG ");
  tell(s, " LAST JOB CUT SHORT - ITS BACKUP: " + left.backups.front() + " ");
}

}  // namespace

void guard_data_folder(state::SharedState& s) {
  const std::string dir = sys::directory_of(
      sys::host_path(s.data_dir + std::string(sys::kLockName)));
  sys::FolderLock lock = sys::FolderLock::adopt(s.lock_fd, dir, "KESTREL");
  s.lock_fd = -1;
  switch (lock.status()) {
    case sys::FolderLock::Status::Busy:
      throw FolderInUse(holder_text(lock) + " is running on the data folder " +
                        sys::shown_path(dir) + "; this copy ends without changing anything");
    case sys::FolderLock::Status::Refused:
      throw FolderInUse(sys::shown_path(dir, sys::kLockName) +
                        (lock.error() == EMLINK
                             ? " has another name too (a hard link); remove it to start here"
                             : " is not a plain file (a link or a special file); remove it to "
                               "start here"));
    case sys::FolderLock::Status::Held: s.lock_fd = lock.fd(); break;
    case sys::FolderLock::Status::Unavailable: tell_unlocked(s, dir, lock); break;
    default: break;
  }
  sys::run_folder_lock() = std::move(lock);
  finish_restore(s, dir);
  finish_plan(s, dir);
  tell_job_cut_short(s, dir);
}

}  // namespace shell
