// KESTREL: the program's entry. The real terminal is attached for the whole run and put
// back however the run ends; a run told to end by a signal then ends as that signal does.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "base/control.h"
#include "base/errtext.h"
#include "base/program_info.h"
#include "console/terminal.h"
#include "shell/error_handler.h"
#include "shell/main_menu.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "state/shared_state.h"

#if defined(_WIN32)
#include "console/win32/console_terminal.h"
using HostTerminal = console::win32::ConsoleTerminal;
using console::win32::end_as_signalled;
#else
#include "console/tty/signals.h"
#include "console/tty/tty_terminal.h"
using HostTerminal = console::tty::TtyTerminal;
using console::tty::end_as_signalled;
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

// The run on the host's terminal, which is put back as it was before this returns (by
// Quit with its farewell left in view). The signal that told the run to end; 0 when
// none did.
int run_on_terminal(state::SharedState& s, const shell::Options& options) {
  HostTerminal terminal;
  AttachedTerminal attached(terminal);
  try {
    shell::run(s, options.data_dir,
               options.data_from_option ? shell::FolderSource::Option
                                        : shell::FolderSource::Environment);
    return 0;
  } catch (const base::TerminalClosed&) {
    return terminal.ending_signal();
  }
}

// The run with its failures as the lines to say; the state is gone when this returns.
// The signal that told the run to end; 0 when none did.
int run_program(const shell::Options& options, std::string& failure) {
  state::SharedState s;
  try {
    return run_on_terminal(s, options);
  } catch (const base::RuntimeError& error) {
    failure = shell::error_message(s, error);
  } catch (const std::exception& error) {
    failure = s.program_title + " - " + error.what();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* variable = std::getenv("KESTREL_DATA");
  const shell::Options options = shell::read_options(
      std::vector<std::string>(argv + 1, argv + argc), variable != nullptr ? variable : "");
  // These answers come before the terminal or any data file is touched.
  switch (options.action) {
    case shell::Options::Action::Help: std::fputs(shell::usage_text(), stdout); return 0;
    case shell::Options::Action::Version:
      std::fputs(base::version_text("kestrel").c_str(), stdout);
      return 0;
    case shell::Options::Action::Refuse:
      std::fprintf(stderr, "kestrel: %s\n%s", options.problem.c_str(), shell::usage_text());
      return 2;
    case shell::Options::Action::Run: break;
  }
  std::string failure;
  const int ending_signal = run_program(options, failure);
  // The terminal is back as it was: what is left to say goes to it as plain lines.
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  if (ending_signal != 0) end_as_signalled(ending_signal);
  return 0;
}
