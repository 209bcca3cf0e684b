#pragma once
// The seam to the platform: a terminal presents the screen array and delivers input.
// The ncurses backend is the real one; the scripted backend drives tests.

#include <optional>

#include "console/cursor.h"
#include "console/screen.h"

namespace console {

// One input event as a terminal delivers it.
struct InputEvent {
  enum class Kind {
    Key,        // ascii/scan: the PC pair
    MouseDown,  // button 0 left, 1 middle, 2 right, at (row, col)
    MouseMove,  // pointer now at (row, col)
    Resize,     // the terminal changed size; the screen must be shown again
    Closed,     // the terminal went away (hang-up, SIGTERM)
    PasteEnd,   // a pasted text ended; its keys came with pasted set
  };
  Kind kind = Kind::Key;
  int ascii = 0;
  int scan = 0;
  int button = 0;
  int row = 0;
  int col = 0;
  bool pasted = false;  // a key of a pasted text, not typed
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the cells and the cursor; blink_mode says how attribute bit 7 is shown.
  virtual void present(const ScreenCells& cells, const CursorState& cursor, int blink_mode) = 0;
  // The next input event, waiting at most timeout_ms (negative: no limit).
  virtual std::optional<InputEvent> next_event(int timeout_ms) = 0;
  virtual void bell() = 0;
  // Whether the terminal reports mouse buttons and motion.
  virtual bool has_mouse() const = 0;
  // Whether someone watches: timed effects (the dissolve, growing frames) pause
  // between their frames only then.
  virtual bool paces_effects() const { return true; }
};

// The terminal the console presents to; none attached means output goes nowhere
// and there is never any input.
void attach_terminal(Terminal* terminal);
Terminal* attached_terminal();

// Pushes the screen to the terminal now if it changed since the last present.
void present();

// True when a terminal is attached that shows timed effects at their pace.
bool effects_paced();

// Pushes the screen only if the last present, or the input taken since, is more than
// a frame (about 16 ms) ago. Writes to the screen call it now and then, so that a
// long job is shown while it runs.
void present_if_due();

// Input arrived and the program acts on it: the frame that answers it starts now.
void input_taken();

}  // namespace console
