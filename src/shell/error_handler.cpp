// The error handler's message.

#include "shell/error_handler.h"

#include <algorithm>
#include <array>

#include "console/errtext.h"
#include "toolkit/msgbox.h"

namespace shell {
namespace {

// Errors about a file name or path, shown with the path last built.
constexpr std::array kPathErrors = {52, 53, 54, 64, 75, 76};

// The message box holds one line of at most this many characters.
constexpr std::size_t kBoxWidth = 72;

}  // namespace

std::string error_message(const state::SharedState& s, int number) {
  std::string text = console::ERRTEXT(number);
  if (std::find(kPathErrors.begin(), kPathErrors.end(), number) != kPathErrors.end())
    text += " `" + s.current_path + "' ";
  return s.program_title + " - " + text;
}

// Tells the user what went wrong before the main menu comes back.
void report_error(state::SharedState& s, int number) {
  toolkit::MSGBOX(error_message(s, number).substr(0, kBoxWidth), s.monochrome, s.mouse);
}

}  // namespace shell
