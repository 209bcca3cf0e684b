#pragma once
// The real terminal on Windows: the console. The screen goes to a console screen
// buffer of its own, 80x25, only the rows that changed; keys, mouse and resizes come
// from the console's input. Ctrl-C, Ctrl-Break and closing the window end the run as a
// closed terminal does, at its next look at the console. The console's own modes and
// screen are put back when it goes, and after a fatal error.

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
  void release(std::string_view parting) override;
  void retake() override;

  // The signal of the console event that told the run to end, as the C library names
  // them: SIGINT for Ctrl-C, SIGBREAK for Ctrl-Break, SIGTERM for closing the window,
  // logging off or shutting down; 0 when none came.
  int ending_signal() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Puts the console's modes and screen back at once; does nothing when no
// ConsoleTerminal is active. Safe to call more than once.
void restore_console_now() noexcept;

// Ends the program as a console event ends it (STATUS_CONTROL_C_EXIT), once the run it
// told to end has put everything back.
[[noreturn]] void end_as_signalled(int signo);

}  // namespace console::win32
