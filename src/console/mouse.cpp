// The mouse services over the virtual mouse.

#include "console/mouse.h"

#include <algorithm>

#include "console/input.h"

namespace console {

int MOUSEINIT() {
  auto& m = input::mouse();
  // The reset is the driver's; where the terminal last showed the pointer stays known,
  // so the next motion moves the mouse by its delta.
  const int last_row = m.last_row;
  const int last_col = m.last_col;
  m = input::MouseState{};
  m.last_row = last_row;
  m.last_col = last_col;
  Terminal* t = attached_terminal();
  return t != nullptr && t->has_mouse() ? 3 : 0;
}

MousePos MOUSEWHERE() {
  const auto& m = input::mouse();
  return {m.y / 8 + 1, m.x / 8 + 1};
}

void MOUSEMOVE(int row, int col) {
  auto& m = input::mouse();
  // As a mouse driver does, a place outside the limits is taken to the nearest one inside.
  m.x = std::clamp((col - 1) * 8 + 3, m.min_x, m.max_x);
  m.y = std::clamp((row - 1) * 8 + 3, m.min_y, m.max_y);
}

void MOUSELIMIT(int top, int left, int bottom, int right) {
  auto& m = input::mouse();
  // As a mouse driver does, limits given the wrong way round are swapped.
  m.min_x = (std::min(left, right) - 1) * 8;
  m.max_x = (std::max(left, right) - 1) * 8;
  m.min_y = (std::min(top, bottom) - 1) * 8;
  m.max_y = (std::max(top, bottom) - 1) * 8;
  m.x = std::clamp(m.x, m.min_x, m.max_x);
  m.y = std::clamp(m.y, m.min_y, m.max_y);
}

}  // namespace console
