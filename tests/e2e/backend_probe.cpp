// A test program over the real terminal: draws a known screen through the console
// services, then shows every key and mouse event it gets as text.
//
// Screen: row 1..3 a double-line box with glyphs in it, row 5 the 16 foregrounds on
// black, row 6 white on the 16 backgrounds, row 7 one cell with bit 7 set.
// Row 10 shows the last event and the pointer's cell, ending with the event's number:
// "KEY ascii scan MOUSE row col #n;" (the cell last reported) or "CLICK left middle
// right MOUSE row col #n;" (the cell of the press); the cursor is then put at row 12,
// column 1 + n % 70. "b" flips the blink mode; "h" hides the cursor, "v" and "i" show it
// in the line editor's overwrite and insert shapes; "w" works as a job does, writing a
// count on row 11 without asking for keys until a file "busy-stop-PID" appears in the
// working directory, then "BUSY DONE"; Alt-X ends (status 0), F12 fails fatally
// (std::terminate); a closed terminal ends with status 3.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include "base/control.h"
#include "console/cursor.h"
#include "console/key_services.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "console/tty/tty_terminal.h"

namespace {

constexpr int kAltX = 45;
constexpr int kF12 = 134;

// Attaches the terminal for the life of the probe.
class Attached {
 public:
  explicit Attached(console::Terminal& t) { console::attach_terminal(&t); }
  ~Attached() { console::attach_terminal(nullptr); }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
};

void draw_known_screen() {
  using console::SCRWRITE;
  SCRWRITE("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB", 1, 1, 0x1E);
  SCRWRITE("\xBA\x01\x18\x19\xB0\xDB\x7F\x82\xBA", 2, 1, 0x1E);
  SCRWRITE("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC", 3, 1, 0x1E);
  for (int c = 0; c < 16; ++c) {
    SCRWRITE("#", 5, 1 + c, c);
    SCRWRITE("#", 6, 1 + c, 0x0F | (c << 4));
  }
  SCRWRITE("B", 7, 1, 0x8E);
  SCRWRITE("PROBE READY", 9, 1, 0x07);
}

void show_event(int n, const console::KeyEvent& k) {
  char line[80];
  const console::MousePos pos = console::MOUSEWHERE();
  if (k.is_click()) {
    std::snprintf(line, sizeof line, "CLICK %d %d %d MOUSE %d %d #%d;", k.left, k.middle, k.right,
                  k.at.row, k.at.col, n);
  } else {
    std::snprintf(line, sizeof line, "KEY %d %d MOUSE %d %d #%d;", k.ascii, k.scan, pos.row,
                  pos.col, n);
  }
  console::SCRWRITE(std::string(console::kCols, ' '), 10, 1, 0x07);
  console::SCRWRITE(line, 10, 1, 0x07);
}

// A job's screen: a count that changes, no key asked for, until the test says stop.
void work_as_a_job() {
  const std::string stop = "busy-stop-" + std::to_string(getpid());
  for (int n = 1; !std::filesystem::exists(stop); ++n) {
    console::SCRWRITE("BUSY " + std::to_string(n), 11, 1, 0x07);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::filesystem::remove(stop);
  console::SCRWRITE("BUSY DONE           ", 11, 1, 0x07);
}

}  // namespace

int main() {
  try {
    console::tty::TtyTerminal terminal;
    Attached attached(terminal);
    console::SETBLINK(0);
    console::MOUSEINIT();
    draw_known_screen();
    for (int n = 1;; ++n) {
      console::KeyEvent k = console::WAITKEY(1);
      show_event(n, k);
      console::SETCURSOR(12, 1 + n % 70);
      if (k.ascii == 0 && k.scan == kAltX) break;
      if (k.ascii == 0 && k.scan == kF12) std::terminate();
      if (k.ascii == 'b') console::SETBLINK(console::blink_mode() ? 0 : 1);
      if (k.ascii == 'w') work_as_a_job();
      // The cursor: h hides it, v shows the line editor's overwrite shape, i its insert shape.
      if (k.ascii == 'h') console::SETCURSOR({}, {}, 0);
      if (k.ascii == 'v') console::SETCURSOR({}, {}, 1, 3, 7);
      if (k.ascii == 'i') console::SETCURSOR({}, {}, 1, 6, 7);
    }
    return 0;
  } catch (const base::TerminalClosed&) {
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "backend_probe: %s\n", e.what());
    return 2;
  }
}
