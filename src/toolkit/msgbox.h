#pragma once
// The message box: a one-line message in a framed box near the bottom of the screen,
// dismissed by any key (or a mouse click), with the whole screen put back afterwards.

#include <cstddef>
#include <string_view>

#include "console/key_services.h"

namespace toolkit {

// The longest message the box shows in full.
inline constexpr std::size_t kMessageWidth = 72;

// Shows the message (at most 72 characters; empty shows only the prompt line), sounds
// the attention beep, waits for one key or, with mouse nonzero, one button press, and
// restores the screen. monochrome 1 gives a black box, any other value a red one.
// Returns the key or click that closed the box, for callers that let Esc mean "give up".
console::KeyEvent MSGBOX(std::string_view message, int monochrome, int mouse);

}  // namespace toolkit
