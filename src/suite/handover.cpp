// HANDOVER: the sibling program replaces this one and receives the shared state in a
// state file and the record files still open.

#include "suite/handover.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/control.h"
#include "console/cursor.h"
#include "console/dos_path.h"
#include "console/files.h"
#include "console/terminal.h"
#include "suite/state_file.h"
#include "toolkit/msgbox.h"

namespace suite {
namespace {

void keep_open_across_exec(int fd) {
  if (fd < 0) return;
  const int flags = fcntl(fd, F_GETFD);
  if (flags != -1) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
}

// The record files and the folder's lock must survive the exec, whatever flags they
// were opened with.
void keep_record_files_open(const state::SharedState& s) {
  for (int c = 1; c <= state::kFileCount; ++c) keep_open_across_exec(s.channels[c].fd);
  keep_open_across_exec(s.lock_fd);
}

// The message box holds one line of at most this many characters.
constexpr std::size_t kBoxWidth = 72;

[[noreturn]] void refuse(const state::SharedState& s, const std::string& message) {
  toolkit::MSGBOX(message.substr(0, kBoxWidth), s.monochrome, s.mouse);
  throw console::BackToMenu{};
}

}  // namespace

// Leaves this program for a sibling of the suite.
void HANDOVER(state::SharedState& s) {
  const std::string& name = s.program_to_run;
  console::SETCURSOR(24, 2);
  console::PRINTTEXT(" Loading " + name + " .... ");
  s.current_path = s.program_dir + name + ".EXE";
  if (console::FILEEXISTS(s.current_path) == 0)
    refuse(s, " PUT DISK WITH `" + name + "' INTO `" + s.program_dir + "' & RETRY ");

  const std::string program = console::host_path(s.current_path);
  if (access(program.c_str(), X_OK) != 0) refuse(s, " CANNOT RUN `" + s.current_path + "' ");
  const std::string state_path = write_state_file(s);
  if (state_path.empty()) refuse(s, " CANNOT WRITE THE HAND-OVER STATE ");

  keep_record_files_open(s);
  setenv(kStateVariable, state_path.c_str(), 1);
  console::release_terminal();
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  execv(program.c_str(), argv);

  // Still here: the sibling could not be started after all.
  unsetenv(kStateVariable);
  unlink(state_path.c_str());
  console::retake_terminal();
  refuse(s, " CANNOT RUN `" + s.current_path + "' ");
}

}  // namespace suite
