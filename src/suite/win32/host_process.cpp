// The hand-over's host calls on Windows. Starting a sibling program is not done yet:
// the record files' descriptors are this process's own table, so a started program
// could not use them; the hand-over reports that the program cannot be run.

#include "suite/host_process.h"

#include <windows.h>

#include <cstdlib>

#include "console/sys_flags.h"
#include "console/sys_io.h"
#include "console/win32/wide.h"

namespace suite::host {

namespace {

std::string temp_folder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, path);
  if (n == 0 || n > MAX_PATH) return ".\\";
  return console::win32::narrow(std::wstring_view(path, n));
}

}  // namespace

bool can_run(const std::string& program) {
  const DWORD attributes = GetFileAttributesW(console::win32::widen(program).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string write_private_file(const std::string& bytes) {
  namespace sys = console::sys;
  const std::string folder = temp_folder();
  const std::string stem = folder + "kestrel-state-" + std::to_string(GetCurrentProcessId()) + "-";
  // The user's own temporary folder is private to them; the name is new.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = stem + std::to_string(attempt);
    const int fd = sys::open_file(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return "";
    }
    const bool written = sys::write_all(fd, bytes.data(), bytes.size()).error == 0;
    const bool closed = sys::close(fd) == 0;
    if (written && closed) return path;
    sys::unlink(path);
    return "";
  }
  return "";
}

void set_variable(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }

void clear_variable(const char* name) { _putenv_s(name, ""); }

void run_in_place(const std::string&, const state::SharedState&) {}

}  // namespace suite::host
