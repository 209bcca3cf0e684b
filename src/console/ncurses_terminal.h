#pragma once
// The real terminal: presents the screen array through ncursesw and delivers keys,
// mouse, resize and hang-up as input events. One object owns every terminal mode it
// changes and puts each back when it goes.

#include <memory>

#include "console/terminal.h"

namespace console {

class NcursesTerminal final : public Terminal {
 public:
  // Sets up the controlling terminal (stdin/stdout); throws std::runtime_error when
  // they are not a usable terminal.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void present(const ScreenCells& cells, const CursorState& cursor, int blink_mode) override;
  // Keys, mouse, Resize, and Closed after SIGTERM or SIGHUP.
  std::optional<InputEvent> next_event(int timeout_ms) override;
  void bell() override;
  bool has_mouse() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Puts the terminal back at once (tty modes, mouse reporting, colours, cursor, screen)
// with async-signal-safe calls only, for fatal-error and signal paths. Does nothing
// when no NcursesTerminal is active; safe to call more than once.
void restore_terminal_now() noexcept;

// Takes the terminal back after restore_terminal_now (the run's modes, mouse reporting,
// the whole screen drawn again), for a hand-over whose program could not be started.
// Does nothing when no NcursesTerminal owns the terminal or it was not put back.
void resume_terminal();

}  // namespace console
