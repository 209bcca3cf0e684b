#pragma once
// The program's two non-local exits, caught only by the main menu loop, and the
// end of the terminal, caught only by main.

#include <string>
#include <utility>

namespace base {

// Leave the current job and enter the main menu again.
struct BackToMenu {};

// A numbered run-time error; the error handler shows its text, then the main menu. An
// error in opening or using a file names that file (as the user knows it, DOS form);
// empty when the raiser has no file to name.
struct RuntimeError {
  explicit RuntimeError(int error_number, std::string file_path = {})
      : number(error_number), path(std::move(file_path)) {}
  int number = 0;
  std::string path;
};

// The terminal went away: restore what can be restored and end the program.
struct TerminalClosed {};

}  // namespace base
