#pragma once
// Console-internal input state shared by the key and mouse services: keys waiting,
// button presses counted per button, and where the pointer is.

#include <deque>

#include "console/key_services.h"
#include "console/mouse.h"
#include "console/terminal.h"

namespace console::input {

struct MouseState {
  MousePos pointer;            // the cell under the pointer as last reported
  MousePos pressed_at;         // where the last press counted was made
  int presses[3] = {0, 0, 0};  // left, middle, right
};

MouseState& mouse();
std::deque<KeyEvent>& pending_keys();

// Takes one terminal event into the input state.
void absorb(const InputEvent& event);

// Takes the events the terminal has ready, without waiting: keys up to a pointer report,
// or, with no key waiting, the report itself (so each press is seen with the cell it was
// made on); returns how many it took.
int drain();

// Waits for the next terminal event, which the next drain takes in (a closed terminal
// is taken in at once); returns at once when one is waiting. False when no terminal.
bool wait_for_event();

// Drops the event waited for: it came from a terminal no longer attached.
void forget_waiting();

// A line editor opens or closes: pasted characters go to it while one is open.
void open_paste_target();
void close_paste_target();

// Returns and clears the press counts (left, middle, right).
void collect_presses(KeyEvent& into);

}  // namespace console::input
