#pragma once
// The virtual mouse: position in text cells kept as a mouse driver keeps it, moved by
// the pointer's motion, set by MOUSEMOVE and confined by MOUSELIMIT.

namespace console {

// Resets the mouse (whole-screen limits, centre of the screen, no presses)
// and reports its button count: 3 when the terminal reports a mouse, else 0.
int MOUSEINIT();

struct MousePos {
  int row = 1;
  int col = 1;
};
MousePos MOUSEWHERE();

void MOUSEMOVE(int row, int col);

void MOUSELIMIT(int top, int left, int bottom, int right);

}  // namespace console
