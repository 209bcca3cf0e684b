// Console mouse records to pointer moves and presses.

#include "console/win32/console_mouse.h"

#include <algorithm>

#include "console/screen.h"

namespace console::win32 {

// Turns a console record into at most one event by comparing it with the buttons and cell kept
// from the record before, so records must come in order.
std::optional<InputEvent> ConsoleMouse::event_of(const MOUSE_EVENT_RECORD& m) {
  if ((m.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED)) != 0) return std::nullopt;
  InputEvent event{InputEvent::Kind::MouseMove};
  event.row = std::clamp(m.dwMousePosition.Y + 1, 1, kRows);
  event.col = std::clamp(m.dwMousePosition.X + 1, 1, kCols);
  // Only bits newly set count: buttons going from 1 to 3 give 2, so a button held down is not
  // pressed again.
  const DWORD pressed = m.dwButtonState & ~buttons_;
  buttons_ = m.dwButtonState;
  const bool same_cell = event.row == row_ && event.col == col_;
  row_ = event.row;
  col_ = event.col;
  if (pressed != 0) {
    event.kind = InputEvent::Kind::MouseDown;
    if ((pressed & FROM_LEFT_1ST_BUTTON_PRESSED) != 0) event.button = 0;
    else if ((pressed & RIGHTMOST_BUTTON_PRESSED) != 0) event.button = 2;
    else event.button = 1;
    return event;
  }
  if (same_cell) return std::nullopt;
  return event;
}

}  // namespace console::win32
