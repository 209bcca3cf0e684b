// The mouse services over the pointer the terminal reports.

#include "console/mouse.h"

#include "console/input.h"

namespace console {

int MOUSEINIT() {
  // The reset is the driver's: presses made before it are no answer to what comes next.
  // The pointer itself stays where the user has it.
  auto& m = input::mouse();
  m.presses[0] = m.presses[1] = m.presses[2] = 0;
  Terminal* t = attached_terminal();
  return t != nullptr && t->has_mouse() ? 3 : 0;
}

MousePos MOUSEWHERE() {
  const auto& m = input::mouse();
  return m.pointer;
}

}  // namespace console
