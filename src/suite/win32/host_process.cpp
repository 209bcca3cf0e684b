// The hand-over's host calls on Windows. A process cannot be replaced here: the sibling
// is started with the record files' handles inherited, and this process waits for it
// and ends with its exit code.

#include "suite/host_process.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "console/terminal.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"
#include "system/win32/wide.h"

namespace suite::host {

namespace {

std::string temp_folder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, path);
  if (n == 0 || n > MAX_PATH) return ".\\";
  return sys::win32::narrow(std::wstring_view(path, n));
}

// The descriptors the started program gets: the record files and the folder's lock.
std::vector<int> handed_fds(const state::SharedState& s) {
  std::vector<int> fds;
  for (int c = 1; c <= state::kFileCount; ++c)
    if (s.channels[c].fd >= 0) fds.push_back(s.channels[c].fd);
  if (s.lock_fd >= 0) fds.push_back(s.lock_fd);
  return fds;
}

void hand_to_children(const std::vector<int>& fds, bool handed) {
  for (int fd : fds) sys::hand_to_children(fd, handed);
}

// Ctrl-C and Ctrl-Break are the started program's while it runs.
BOOL WINAPI ignore_break(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

void lock_folder(int lock_fd, short type) {
  if (lock_fd < 0) return;
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  sys::file_lock(lock_fd, F_OFD_SETLK, &lock);
}

// Starts the program suspended; false when it could not be started.
bool start_suspended(const std::string& program, PROCESS_INFORMATION& started) {
  const std::wstring path = sys::win32::widen(program);
  std::wstring command_line = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &started) != 0;
}

}  // namespace

bool can_run(const std::string& program) {
  const DWORD attributes = GetFileAttributesW(sys::win32::widen(program).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string write_private_file(const std::string& bytes) {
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

// The C run-time sets the process's own environment too, which a started program gets.
void set_variable(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }

void clear_variable(const char* name) { _putenv_s(name, ""); }

// The folder's lock belongs to this process as well as to the handle, so the started
// program could not take it while this one holds it: it is let go once the program is
// there, before it runs, and the program takes it again on the handle it inherited.
void run_in_place(const std::string& program, const state::SharedState& s,
                  std::string_view notice) {
  const std::vector<int> fds = handed_fds(s);
  hand_to_children(fds, true);
  console::release_terminal(notice);
  SetConsoleCtrlHandler(ignore_break, TRUE);
  PROCESS_INFORMATION started{};
  if (start_suspended(program, started)) {
    lock_folder(s.lock_fd, F_UNLCK);
    if (ResumeThread(started.hThread) != static_cast<DWORD>(-1)) {
      CloseHandle(started.hThread);
      WaitForSingleObject(started.hProcess, INFINITE);
      DWORD code = 1;
      GetExitCodeProcess(started.hProcess, &code);
      // The console is the started program's to leave as it likes.
      std::_Exit(static_cast<int>(code));
    }
    TerminateProcess(started.hProcess, 1);
    WaitForSingleObject(started.hProcess, INFINITE);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    lock_folder(s.lock_fd, F_WRLCK);
  }
  SetConsoleCtrlHandler(ignore_break, FALSE);
  hand_to_children(fds, false);
  console::retake_terminal();
}

}  // namespace suite::host
