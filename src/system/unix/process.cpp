// This host's processes on Unix.

#include "system/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace sys::process {

long current_id() { return static_cast<long>(::getpid()); }

bool has_ended(long id) { return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH; }

void keep_from_children(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags != -1) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace sys::process
