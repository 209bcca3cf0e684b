#pragma once
// The real program in a pty for the benchmarks: started on a folder, waited for, and
// driven one key at a time with the bytes each key made it send.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "frame_cost.h"
#include "pty_screen.h"

namespace bench {

// How to start the program (or another) in a folder as a user would, stand-alone,
// under a terminal type.
e2e::PtyScreen::Options program_in(const std::string& folder, const std::string& binary,
                                   const std::string& term = "xterm-256color");
std::string kestrel_binary();

// The former build of the program, measured beside it on the same paths ("" when the run
// was given none: --former=PATH).
const std::string& former_binary();
void set_former_binary(std::string path);

// Whether the main menu is shown whole: bar, highlighted first title, status line and
// the frame's last corner.
bool main_menu_shown(const e2e::PtyScreen& pty);

// One key and what it cost.
struct KeyStep {
  std::string kind;
  std::size_t sent = 0;  // bytes the program wrote for it
  FrameCost minimum;     // the fewest bytes for the same change of screen
};

// Sends the key and waits until the program has answered and been quiet for a while.
KeyStep press(e2e::PtyScreen& pty, std::string_view bytes, std::string kind);

// Bytes of a repaint of the whole current screen, forced as a resize forces it.
std::size_t full_repaint(e2e::PtyScreen& pty);

// The process's peak resident memory so far, in kB (VmHWM); 0 when unknown.
long peak_memory_kb(pid_t pid);

}  // namespace bench
