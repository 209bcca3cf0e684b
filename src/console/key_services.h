#pragma once
// The key services: one key or mouse-button press as the PC pair (ASCII, scan code).

#include <string>

#include "console/mouse.h"

namespace console {

// What WAITKEY and POLLKEY return: the key and the button presses collected with it.
struct KeyEvent {
  int ascii = 0;
  int scan = 0;
  int left = 0;
  int middle = 0;
  int right = 0;
  // The cell the pointer was on at the last press collected; {0, 0} without one.
  MousePos at{};
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
  bool is_ascii() const { return ascii != 0; }
  bool is_extended() const { return ascii == 0 && scan != 0; }
  bool is_click() const { return ascii == 0 && scan == 0 && (left || middle || right); }
};

// Waits for a key or, with mouse_use nonzero, a button press.
KeyEvent WAITKEY(int mouse_use);

// The same without waiting: nothing pending gives all zeros.
KeyEvent POLLKEY(int mouse_use);

// Waits until the terminal delivers any input event (key, button or pointer motion),
// for widgets that poll because pointing alone moves their highlight.
void WAITINPUT();

// While one exists (a line editor is open), the printable characters of a pasted text
// reach the program as typed keys. Everywhere else, and for its other keys (Enter, Tab,
// Esc...), a pasted text is refused with one bell, so that it can never run a job.
class PasteTarget {
 public:
  PasteTarget();
  ~PasteTarget();
  PasteTarget(const PasteTarget&) = delete;
  PasteTarget& operator=(const PasteTarget&) = delete;
};

// The oldest waiting key as a key text (NUL + scan for extended keys), or "".
std::string KEYBUFFER();

// Key text of a key event: one character, or NUL followed by the scan code.
std::string key_text(const KeyEvent& key);

}  // namespace console
