// Pointer movements and the list lines under the pointer.

#include "toolkit/pointer.h"

namespace toolkit {

PointerWatch::PointerWatch() : seen_(console::MOUSEWHERE()) {}

std::optional<console::MousePos> PointerWatch::moved() {
  const console::MousePos now = console::MOUSEWHERE();
  if (now == seen_) return std::nullopt;
  seen_ = now;
  return now;
}

console::KeyEvent PointerWatch::next(int mouse_use) {
  for (;;) {
    const console::KeyEvent key = console::POLLKEY(mouse_use);
    const bool clicked = key.left || key.middle || key.right;
    if (clicked) saw(key.at);
    const bool moving = mouse_use != 0 && console::MOUSEWHERE() != seen_;
    if (key.ascii || key.scan || clicked || moving) return key;
    console::WAITINPUT();
  }
}

void PointerWatch::saw(console::MousePos at) { seen_ = at; }

int line_at(console::MousePos at, int top, int left, int right, int count) {
  const int line = at.row - top + 1;
  if (at.col < left || at.col > right || line < 1 || line > count) return 0;
  return line;
}

}  // namespace toolkit
