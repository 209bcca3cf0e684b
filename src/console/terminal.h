#pragma once
// The seam to the platform: a terminal presents the screen array and delivers input.
// The tty backend (console/tty) is the real one; the scripted backend drives tests.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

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
  // Sounds a tone of the frequency (Hz) for the length and returns when it has ended.
  // Without a tone generator the bell stands in, and the length is waited out where
  // someone watches (paces_effects).
  virtual void tone(int frequency, std::chrono::duration<double> length);
  // Whether the terminal reports mouse buttons and motion.
  virtual bool has_mouse() const = 0;
  // Whether someone watches: timed effects (the dissolve, growing frames) pause
  // between their frames only then.
  virtual bool paces_effects() const { return true; }
  // Whether present() may also be called from the presenting timer's thread (the
  // terminal guards its own output state then). Terminals that say no are presented
  // to from the program's thread only, at key waits and as the screen is written.
  virtual bool presents_from_timer() const { return false; }
  // Gives the terminal back as it was before the program (another program is about to
  // use it, or the program ends), leaving the parting lines where the user sees them: on
  // the terminal's own screen once the program's is left, unless the program's screen
  // stays in view and shows them already. retake() takes the terminal again, drawing
  // everything afresh.
  virtual void release(std::string_view /*parting*/) {}
  virtual void retake() {}
};

// Text with every line end as CR LF, for a terminal or console back in its own modes,
// where a bare line end need not return the carriage.
std::string crlf_lines(std::string_view text);

// The terminal the console presents to; none attached means output goes nowhere
// and there is never any input.
void attach_terminal(Terminal* terminal);
Terminal* attached_terminal();

// Pushes the screen to the terminal now if it changed since the last present.
void present();

// Marks the screen as changed so that the next present sends it out: the cells from
// offset `first` to before `last` (all of them unless told; none where only the cursor
// changed) and the cursor. Presents at once when the first change not yet shown is a
// frame old; otherwise tells the presenting timer when that frame is due.
void mark_dirty(int first = 0, int last = kRows * kCols);

// True when a terminal is attached that shows timed effects at their pace.
bool effects_paced();

// Pushes the screen if its first change since the last present is more than a frame
// (about 20 ms) ago. Every write to the screen calls it, and where the terminal allows
// it a timer thread presents the same way when no further write comes, so that text
// written before a long computation is shown.
void present_if_due();

// Gives the attached terminal back (for another program, or at the end) with the
// screen as it stands shown first, leaving `parting` in view as Terminal::release does;
// retake_terminal() takes it again.
void release_terminal(std::string_view parting = {});
void retake_terminal();

}  // namespace console
