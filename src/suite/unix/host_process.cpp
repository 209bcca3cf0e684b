// The hand-over's host calls on Unix: the sibling replaces this process (execv), the
// record files' descriptors surviving the exec.

#include "suite/host_process.h"

#include <unistd.h>

#include <cstdlib>

#include "console/terminal.h"
#include "system/sys_io.h"

namespace suite::host {

namespace {

// The record files and the folder's lock must survive the exec, whatever flags they
// were opened with.
void keep_record_files_open(const state::SharedState& s) {
  for (int c = 1; c <= state::kFileCount; ++c)
    if (s.channels[c].fd >= 0) sys::hand_to_children(s.channels[c].fd, true);
  if (s.lock_fd >= 0) sys::hand_to_children(s.lock_fd, true);
}

}  // namespace

bool can_run(const std::string& program) { return access(program.c_str(), X_OK) == 0; }

std::string write_private_file(const std::string& bytes) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                     "/kestrel-state-XXXXXX";
  const int fd = sys::mkstemp(path);  // private (0600) and new
  if (fd < 0) return "";
  const bool written = sys::write_all(fd, bytes.data(), bytes.size()).done == bytes.size();
  const bool closed = sys::close(fd) == 0;
  if (written && closed) return path;
  sys::unlink(path);
  return "";
}

void set_variable(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

void clear_variable(const char* name) { unsetenv(name); }

void run_in_place(const std::string& program, const state::SharedState& s,
                  std::string_view notice) {
  keep_record_files_open(s);
  console::release_terminal(notice);
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  execv(program.c_str(), argv);
  console::retake_terminal();
}

}  // namespace suite::host
