#pragma once
// Pointing, for the widgets that follow the mouse: the pointer is where the user put it,
// and a widget acts on the title, item or line under it. A pointer at rest is no
// movement, so the keys keep the highlight where they put it until the pointer moves.

#include <optional>

#include "console/key_services.h"
#include "console/mouse.h"

namespace toolkit {

// Tells a widget when the user has moved the pointer to another cell.
class PointerWatch {
 public:
  // Where the pointer is now counts as seen: only a later movement is news.
  PointerWatch();

  // Waits for a key, a click or, with mouse_use nonzero, a movement of the pointer that
  // moved() has not told yet. A click's own cell is no movement: the widget acts on it
  // with the click.
  console::KeyEvent next(int mouse_use);

  // The pointer's cell when it moved since the last look, once per movement. Widgets
  // look after acting on the key of the same poll, which came first.
  std::optional<console::MousePos> moved();

  // A cell the widget has acted on already (that of a click), or, after a widget
  // opened over this one, the pointer's cell: its movements were that widget's.
  void saw(console::MousePos at);

 private:
  console::MousePos seen_;
};

// The line of a list under a cell: lines 1..count stand on rows top, top + 1, ..., from
// column left to column right; 0 when the cell is on none of them.
int line_at(console::MousePos at, int top, int left, int right, int count);

}  // namespace toolkit
