// The running program's file on Windows: the module file of the process.

#include "system/program_file.h"

#include <windows.h>

#include "system/win32/wide.h"

namespace sys {

std::string program_file() {
  // A path longer than the buffer comes back cut and with ERROR_INSUFFICIENT_BUFFER.
  std::wstring path(MAX_PATH, L'\0');
  while (path.size() <= 32768) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      return win32::narrow(path);
    }
    path.resize(path.size() * 2);
  }
  return "";
}

}  // namespace sys
