// The data folder's lock at start-up, and a restore left unfinished there.
#include "shell/folder_guard.h"

#include <string>

#include "db/restore.h"
#include "system/dos_path.h"
#include "system/folder_lock.h"
#include "toolkit/msgbox.h"

namespace shell {
namespace {

// The message box holds one line of at most this many characters.
constexpr std::size_t kBoxWidth = 72;

// Held from the start to the end of the process; the system lets it go then.
sys::FolderLock& run_lock() {
  static sys::FolderLock lock;
  return lock;
}

std::string folder_of(const std::string& host_file) {
  const std::size_t slash = host_file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host_file.substr(0, slash);
}

std::string holder_text(const sys::FolderLock& lock) {
  if (!lock.holder_program().empty() && lock.holder_program() != "KESTREL") return lock.holder();
  std::string who = "another copy of KESTREL";
  if (lock.holder_pid() > 0) who += " (process " + std::to_string(lock.holder_pid()) + ")";
  return who;
}

void tell(const state::SharedState& s, const std::string& message) {
  toolkit::MSGBOX(message.substr(0, kBoxWidth), s.monochrome, s.mouse);
}

// Files handed over open would keep the old bytes after a restore replaced them, so a
// restore is finished only by a start that opens the files itself.
void finish_restore(const state::SharedState& s, const std::string& dir) {
  if (!db::restore_interrupted(dir)) return;
  for (int c = 1; c <= state::kFileCount; ++c) {
    if (s.channels[c].fd >= 0)
      return tell(s, " INTERRUPTED RESTORE WAITS: LEAVE AND RUN kestrel-restore ");
  }
  const db::Recovery recovery = db::finish_interrupted_restore(dir);
  switch (recovery.kind) {
    case db::Recovery::Kind::None: return;
    case db::Recovery::Kind::Finished:
      return tell(s, " INTERRUPTED RESTORE FINISHED: " + recovery.backup + " ");
    case db::Recovery::Kind::RolledBack:
      return tell(s, " INTERRUPTED RESTORE UNDONE, FILES AS BEFORE IT - SEE KESTREL.LOG ");
    case db::Recovery::Kind::Failed:
      return tell(s, " INTERRUPTED RESTORE NOT FINISHED - RUN kestrel-restore ");
  }
}

}  // namespace

void guard_data_folder(state::SharedState& s) {
  const std::string dir = folder_of(sys::host_path(s.data_dir + std::string(sys::kLockName)));
  sys::FolderLock lock = sys::FolderLock::adopt(s.lock_fd, dir, "KESTREL");
  s.lock_fd = -1;
  switch (lock.status()) {
    case sys::FolderLock::Status::Busy:
      throw FolderInUse(holder_text(lock) + " is running on the data folder " + dir +
                        "; this copy ends without changing anything");
    case sys::FolderLock::Status::Refused:
      throw FolderInUse(dir + "/" + std::string(sys::kLockName) +
                        " is not a plain file (a link or a special file); remove it to start here");
    case sys::FolderLock::Status::Held:
      s.lock_fd = lock.fd();
      run_lock() = std::move(lock);
      break;
    default: break;
  }
  finish_restore(s, dir);
}

}  // namespace shell
