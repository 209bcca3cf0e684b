#pragma once
// A terminal for tests: input comes from a queue of keys and mouse events, and the
// test reads the screen cells and the bells back. When the queue runs dry while the
// program waits for input, the terminal reports itself closed so the run ends.

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace console {

class ScriptedTerminal final : public Terminal {
 public:
  explicit ScriptedTerminal(bool mouse = true) : mouse_(mouse) {}

  void present(const ScreenCells& cells, const CursorState& cursor, int blink_mode) override;
  std::optional<InputEvent> next_event(int timeout_ms) override;
  void bell() override { ++bells_; }
  bool has_mouse() const override { return mouse_; }
  bool paces_effects() const override { return false; }

  // Queue an ASCII key, an extended key (scan code), or each character of a text.
  ScriptedTerminal& key(int ascii) { return push({InputEvent::Kind::Key, ascii, 0}); }
  ScriptedTerminal& ext(int scan) { return push({InputEvent::Kind::Key, 0, scan}); }
  ScriptedTerminal& type(std::string_view text);
  // Queue a pasted text: its characters as pasted keys, then the paste's end.
  ScriptedTerminal& paste(std::string_view text);
  // Queue a press of button 0 (left), 1 (middle) or 2 (right) at the pointer's place.
  ScriptedTerminal& click(int button, int row = 0, int col = 0);
  // Queue pointer motion to a cell.
  ScriptedTerminal& move(int row, int col);
  // Queue a check that runs when the program next asks for input at this point.
  ScriptedTerminal& then(std::function<void()> check);
  // Queue the terminal going away.
  ScriptedTerminal& close();

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  bool drained() const { return queue_.empty(); }
  const ScreenCells& last_presented() const { return last_; }

 private:
  struct Step {
    InputEvent event;
    std::function<void()> check;
  };
  ScriptedTerminal& push(InputEvent event);

  bool mouse_;
  std::deque<Step> queue_;
  int bells_ = 0;
  int presents_ = 0;
  int pointer_row_ = 1;
  int pointer_col_ = 1;
  ScreenCells last_{};
};

// Characters of `len` cells from (row, col), running on into the next rows.
std::string screen_text(int row, int col, int len);

}  // namespace console
