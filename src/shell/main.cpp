// KESTREL: the program's entry. The real terminal is attached for the whole run and put
// back however the run ends.

#include <cstdio>
#include <exception>
#include <string>

#include "console/control.h"
#include "console/errtext.h"
#include "console/terminal.h"
#include "shell/main_menu.h"
#include "state/shared_state.h"

#if defined(_WIN32)
#include "console/win32/console_terminal.h"
using HostTerminal = console::win32::ConsoleTerminal;
#else
#include "console/ncurses_terminal.h"
using HostTerminal = console::NcursesTerminal;
#endif

namespace {

// Attaches the terminal for its lifetime.
class AttachedTerminal {
 public:
  explicit AttachedTerminal(console::Terminal& t) { console::attach_terminal(&t); }
  ~AttachedTerminal() { console::attach_terminal(nullptr); }
  AttachedTerminal(const AttachedTerminal&) = delete;
  AttachedTerminal& operator=(const AttachedTerminal&) = delete;
};

}  // namespace

int main() {
  state::SharedState s;
  std::string farewell;
  std::string failure;
  try {
    HostTerminal terminal;
    AttachedTerminal attached(terminal);
    farewell = shell::run(s);
  } catch (const console::TerminalClosed&) {
    return 0;
  } catch (const console::RuntimeError& error) {
    failure = s.program_title + " - " + console::ERRTEXT(error.number);
  } catch (const std::exception& error) {
    failure = s.program_title + " - " + error.what();
  }
  // The terminal is back as it was: what is left to say goes to it as plain lines.
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  std::fputs(farewell.c_str(), stdout);
  return 0;
}
