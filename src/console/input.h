#pragma once
// Console-internal input state shared by the key and mouse services: keys waiting,
// button presses counted per button, and the virtual mouse position.

#include <deque>

#include "console/key_services.h"
#include "console/terminal.h"

namespace console::input {

struct MouseState {
  // Position in virtual pixels, 8 per cell as a mouse driver keeps it.
  int x = 320;
  int y = 100;
  int min_x = 0, max_x = 639;
  int min_y = 0, max_y = 199;
  // The last pointer cell the terminal reported, for motion deltas; 0 = none yet.
  int last_row = 0;
  int last_col = 0;
  int presses[3] = {0, 0, 0};  // left, middle, right
};

MouseState& mouse();
std::deque<KeyEvent>& pending_keys();

// Takes one terminal event into the input state.
void absorb(const InputEvent& event);

// Takes every event the terminal has ready, without waiting; returns how many.
int drain();

// Waits for the next terminal event and takes it in; false when no terminal.
bool wait_for_event();

// A line editor opens or closes: pasted characters go to it while one is open.
void open_paste_target();
void close_paste_target();

// Returns and clears the press counts (left, middle, right).
void collect_presses(KeyEvent& into);

}  // namespace console::input
