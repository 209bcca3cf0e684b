#pragma once
// The terminal's modes while the program runs (raw tty modes, keypad, mouse reporting,
// alternate screen, bracketed paste, Alt sent as ESC) and putting them back, with the
// cursor shape the user configured: at the end, before another program runs, and from
// a signal handler or a fatal error. The bytes that put them
// back are made at start, so that the way back needs only async-signal-safe calls.

#include <termios.h>

#include "console/tty/terminfo.h"

namespace console::tty {

class TerminalModes {
 public:
  // Enters the modes: the tty modes on in_fd, the terminal's own modes by bytes written
  // to out_fd; mouse reporting only with `mouse`. Throws std::runtime_error when the tty
  // modes cannot be read or set.
  TerminalModes(int in_fd, int out_fd, const Capabilities& caps, bool mouse);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Puts the terminal back as it was (does nothing when it is back already).
  void leave() noexcept;
  // Takes the terminal again after leave(); the screen must then be drawn whole.
  void enter() noexcept;
};

// Puts the terminal back at once, with async-signal-safe calls only. Does nothing when
// no modes are entered; safe to call more than once.
void restore_terminal_now() noexcept;

// Takes the terminal again after restore_terminal_now, also async-signal-safe (a stop
// signal that was continued). Does nothing while no TerminalModes exists.
void reenter_terminal_now() noexcept;

}  // namespace console::tty
