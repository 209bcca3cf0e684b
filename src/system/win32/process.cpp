// This host's processes on Windows.

#include "system/process.h"

#include <windows.h>

#include "system/sys_io.h"

namespace sys::process {

long current_id() { return static_cast<long>(GetCurrentProcessId()); }

bool has_ended(long id) {
  const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  // A process that cannot be opened for another reason (another user's) still runs.
  if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
  CloseHandle(h);
  return ended;
}

void keep_from_children(int fd) { sys::hand_to_children(fd, false); }

}  // namespace sys::process
