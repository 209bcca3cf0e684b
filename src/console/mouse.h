#pragma once
// The mouse as a terminal has it: the pointer is where the user put it, reported as the
// text cell under it. Nothing can move or confine it; widgets act on the cell pointed at.

namespace console {

// Forgets the button presses not yet collected and reports the button count: 3 when
// the terminal reports a mouse, else 0.
int MOUSEINIT();

// A text cell; row and column 0 while the terminal has not yet shown the pointer.
struct MousePos {
  int row = 0;
  int col = 0;
  friend bool operator==(const MousePos&, const MousePos&) = default;
};

// The cell under the pointer, as the terminal last reported it.
MousePos MOUSEWHERE();

}  // namespace console
