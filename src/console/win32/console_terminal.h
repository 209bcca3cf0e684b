#pragma once
// The real terminal on Windows: the console. The screen goes to a console screen
// buffer of its own, 80x25, only the rows that changed; keys, mouse and resizes come
// from the console's input. The console's own modes and screen are put back when it
// goes, on Ctrl-C, Ctrl-Break and close, and after a fatal error.

#include <chrono>
#include <memory>

#include "console/terminal.h"

namespace console::win32 {

class ConsoleTerminal final : public Terminal {
 public:
  // Takes the console of standard input and output; throws std::runtime_error when
  // they are no console.
  ConsoleTerminal();
  ~ConsoleTerminal() override;
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  void present(const ScreenCells& cells, const CursorState& cursor, int blink_mode) override;
  std::optional<InputEvent> next_event(int timeout_ms) override;
  void bell() override;
  // The speaker's tone through Beep, which lasts the tone's length.
  void tone(int frequency, std::chrono::duration<double> length) override;
  bool has_mouse() const override { return true; }
  void release() override;
  void retake() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Puts the console's modes and screen back at once; does nothing when no
// ConsoleTerminal is active. Safe to call more than once.
void restore_console_now() noexcept;

}  // namespace console::win32
