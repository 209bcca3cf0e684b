#pragma once
// A message of several lines, in the message box's frame and colours, for the things
// that need more explanation than one line holds (where the data is, what is missing).

#include <string>
#include <vector>

#include "console/key_services.h"

namespace toolkit {

// Shows the lines (each cut to 72 characters; at most 18 lines) in a framed box that
// ends on row 23 above the message box's prompt line, sounds the attention beep, waits
// for one key or, with mouse nonzero, one button press, and puts the screen back.
console::KeyEvent NOTICEBOX(const std::vector<std::string>& lines, int monochrome, int mouse);

// The text cut into lines of at most `width` characters, at blanks where it has them
// and inside a word (a long path) where it has none.
std::vector<std::string> wrap_text(const std::string& text, std::size_t width);

}  // namespace toolkit
