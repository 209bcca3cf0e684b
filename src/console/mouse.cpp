// The mouse services over the virtual mouse.

#include "console/mouse.h"

#include "console/input.h"

namespace console {

int MOUSEINIT() {
  auto& m = input::mouse();
  m = input::MouseState{};
  Terminal* t = attached_terminal();
  return t != nullptr && t->has_mouse() ? 3 : 0;
}

MousePos MOUSEWHERE() {
  const auto& m = input::mouse();
  return {m.y / 8 + 1, m.x / 8 + 1};
}

void MOUSEMOVE(int row, int col) {
  auto& m = input::mouse();
  m.x = (col - 1) * 8 + 3;
  m.y = (row - 1) * 8 + 3;
}

void MOUSELIMIT(int top, int left, int bottom, int right) {
  auto& m = input::mouse();
  m.min_x = (left - 1) * 8;
  m.max_x = (right - 1) * 8;
  m.min_y = (top - 1) * 8;
  m.max_y = (bottom - 1) * 8;
  if (m.x < m.min_x) m.x = m.min_x;
  if (m.x > m.max_x) m.x = m.max_x;
  if (m.y < m.min_y) m.y = m.min_y;
  if (m.y > m.max_y) m.y = m.max_y;
}

}  // namespace console
