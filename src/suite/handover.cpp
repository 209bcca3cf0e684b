// HANDOVER: the sibling program replaces this one and receives the shared state in a
// state file and the record files still open.

#include "suite/handover.h"

#include <string>

#include "base/control.h"
#include "console/cursor.h"
#include "console/terminal.h"
#include "suite/host_process.h"
#include "suite/state_file.h"
#include "system/dos_path.h"
#include "system/files.h"
#include "system/sys_io.h"
#include "toolkit/msgbox.h"

namespace suite {
namespace {

// The message box holds one line of at most this many characters.
constexpr std::size_t kBoxWidth = 72;

[[noreturn]] void refuse(const state::SharedState& s, const std::string& message) {
  toolkit::MSGBOX(message.substr(0, kBoxWidth), s.monochrome, s.mouse);
  throw base::BackToMenu{};
}

}  // namespace

// Leaves this program for a sibling of the suite.
void HANDOVER(state::SharedState& s) {
  const std::string& name = s.program_to_run;
  const std::string loading = " Loading " + name + " .... ";
  console::SETCURSOR(24, 2);
  console::PRINTTEXT(loading);
  s.current_path = s.program_dir + name + ".EXE";
  if (sys::FILEEXISTS(s.current_path) == 0)
    refuse(s, " PUT DISK WITH `" + name + "' INTO `" + s.program_dir + "' & RETRY ");

  const std::string program = sys::host_path(s.current_path);
  if (!host::can_run(program)) refuse(s, " CANNOT RUN `" + s.current_path + "' ");
  const std::string state_path = write_state_file(s);
  if (state_path.empty()) refuse(s, " CANNOT WRITE THE HAND-OVER STATE ");

  host::set_variable(kStateVariable, state_path);
  // The screen that shows the notice may be left before the sibling shows anything.
  host::run_in_place(program, s, loading + "\n");

  // Still here: the sibling could not be started after all.
  host::clear_variable(kStateVariable);
  sys::unlink(state_path);
  refuse(s, " CANNOT RUN `" + s.current_path + "' ");
}

}  // namespace suite
