// The scripted test terminal.

#include "support/scripted_terminal.h"

namespace console {

void ScriptedTerminal::present(const ScreenCells& cells, const CursorState& /*cursor*/,
                               int /*blink_mode*/) {
  // Only the latest screen is kept, and the count tells how often one was shown.
  ++presents_;
  last_ = cells;
}

std::optional<InputEvent> ScriptedTerminal::next_event(int timeout_ms) {
  while (!queue_.empty() && queue_.front().check) {
    // A check waits until the program has used everything queued before it.
    if (timeout_ms >= 0) return std::nullopt;
    auto check = std::move(queue_.front().check);
    // The step is removed before the check runs, so a check may queue further steps or throw
    // without being run again.
    queue_.pop_front();
    check();
  }
  if (queue_.empty()) {
    if (timeout_ms >= 0) return std::nullopt;
    // With the script used up, a blocking wait reports a closed terminal, which keeps a test from
    // hanging.
    return InputEvent{InputEvent::Kind::Closed};
  }
  InputEvent event = queue_.front().event;
  queue_.pop_front();
  return event;
}

ScriptedTerminal& ScriptedTerminal::push(InputEvent event) {
  queue_.push_back(Step{event, nullptr});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::type(std::string_view text) {
  for (char ch : text) key(static_cast<unsigned char>(ch));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::paste(std::string_view text) {
  for (char ch : text) {
    InputEvent event{InputEvent::Kind::Key, static_cast<unsigned char>(ch), 0};
    event.pasted = true;
    push(event);
  }
  return push({InputEvent::Kind::PasteEnd});
}

ScriptedTerminal& ScriptedTerminal::click(int button, int row, int col) {
  // A zero row or column keeps the pointer where the last click or move left it.
  if (row != 0) pointer_row_ = row;
  if (col != 0) pointer_col_ = col;
  InputEvent event{InputEvent::Kind::MouseDown};
  event.button = button;
  event.row = pointer_row_;
  event.col = pointer_col_;
  return push(event);
}

ScriptedTerminal& ScriptedTerminal::move(int row, int col) {
  pointer_row_ = row;
  pointer_col_ = col;
  InputEvent event{InputEvent::Kind::MouseMove};
  event.row = row;
  event.col = col;
  return push(event);
}

ScriptedTerminal& ScriptedTerminal::then(std::function<void()> check) {
  // The blank event is a placeholder. `check` must not be empty, or next_event would hand that
  // event to the program.
  queue_.push_back(Step{InputEvent{}, std::move(check)});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::close() { return push({InputEvent::Kind::Closed}); }

std::string screen_text(int row, int col, int len) {
  const ScreenCells& cells = screen();
  std::string text;
  // Rows and columns count from 1, so row 1, column 1 is cell 0. A long text runs on into the next
  // row and stops at the last cell.
  for (int i = 0, at = (row - 1) * kCols + (col - 1); i < len && at < kRows * kCols; ++i, ++at) {
    text += static_cast<char>(cells[at].ch);
  }
  return text;
}

}  // namespace console
