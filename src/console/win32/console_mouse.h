#pragma once
// The Windows console's mouse records as the program reads them: the console reports
// the cell under the pointer, as a terminal does; a button going down is a press on
// that cell, and a move counts once the pointer reaches another cell.

#include <windows.h>

#include <optional>

#include "console/terminal.h"

namespace console::win32 {

// What the console has told of the mouse so far.
class ConsoleMouse {
 public:
  // The event of a console mouse record; none for releases, the wheel and moves within
  // the cell last reported.
  std::optional<InputEvent> event_of(const MOUSE_EVENT_RECORD& m);

 private:
  DWORD buttons_ = 0;
  int row_ = 0;
  int col_ = 0;
};

}  // namespace console::win32
