#pragma once
// The program's two non-local exits, caught only by the main menu loop, and the
// end of the terminal, caught only by main.

namespace console {

// Leave the current job and enter the main menu again.
struct BackToMenu {};

// A numbered run-time error; the error handler shows its text, then the main menu.
struct RuntimeError {
  int number = 0;
};

// The terminal went away: restore what can be restored and end the program.
struct TerminalClosed {};

}  // namespace console
