// This host's processes on Windows.

#include "console/process.h"

#include <windows.h>

namespace console::process {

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

// The file seam's handles are made without inheritance, and nothing starts a program
// with inherited handles yet.
void keep_from_children(int) {}

}  // namespace console::process
