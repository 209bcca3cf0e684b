#pragma once
// The real terminal: the program's own reading and writing of the terminal's bytes,
// with the terminal database as the source of its capabilities and key strings. One
// object owns every mode it changes and puts each back when it goes, on a signal that
// ends the program, and on a fatal error.

#include <mutex>
#include <optional>

#include "console/terminal.h"
#include "console/tty/frame_pacer.h"
#include "console/tty/input_decoder.h"
#include "console/tty/output_writer.h"
#include "console/tty/signals.h"
#include "console/tty/terminal_modes.h"
#include "console/tty/terminfo.h"

namespace console::tty {

class TtyTerminal final : public Terminal {
 public:
  // Takes the controlling terminal (standard input and output). Throws
  // std::runtime_error, saying why, when they are not a terminal or its type (TERM) is
  // unset, unknown or cannot place the cursor; nothing is changed then.
  TtyTerminal();
  ~TtyTerminal() override = default;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  // A window smaller than the frame shows a notice instead.
  void present(const ScreenCells& cells, const CursorState& cursor, int blink_mode) override;
  // Keys, mouse, Resize, and Closed after a hang-up, SIGTERM or SIGINT. While the
  // window is too small, keys are refused with a bell and mouse reports dropped. Ctrl-Z
  // typed stops the program as SIGTSTP does; once continued, Resize.
  std::optional<InputEvent> next_event(int timeout_ms) override;
  void bell() override;
  bool has_mouse() const override { return mouse_; }
  bool presents_from_timer() const override { return true; }
  // Without an alternate screen the program's screen stays in view, parting lines and
  // all; with one (or with the too-small notice in view), the lines are written on the
  // screen the user goes back to.
  void release(std::string_view parting) override;
  void retake() override;

  // The first signal (SIGHUP, SIGTERM, SIGINT) that told the run to end; 0 when none
  // came.
  int ending_signal() const { return ending_signal_; }

 private:
  std::optional<InputEvent> decoded();
  std::optional<InputEvent> signalled();
  void suspend();
  void read_input();
  void measure();
  void write_frame(std::string bytes);
  void take_last_answer();
  void write_held();
  std::optional<std::chrono::steady_clock::time_point> held_due();

  Capabilities caps_;
  bool mouse_ = false;
  SignalWatch signals_;
  std::optional<TerminalModes> modes_;
  InputDecoder decoder_;
  bool sync_asked_ = false;
  bool closed_ = false;
  int ending_signal_ = 0;
  bool paste_refused_ = false;  // the pasted text arriving got its bell already

  // What present() shares with the presenting timer's thread.
  std::mutex output_mutex_;
  OutputWriter writer_;
  bool too_small_ = false;
  int window_rows_ = kRows;  // the window's size
  int window_cols_ = kCols;
  bool notice_shown_ = false;
  bool released_ = false;
  // The newest frame not yet written, while a slow terminal takes the last one.
  struct HeldFrame {
    ScreenCells cells;
    CursorState cursor;
    int blink_mode = 0;
  };
  std::optional<HeldFrame> held_;
  FramePacer pacer_;
  std::size_t answers_seen_ = 0;  // the decoder's ready answers taken so far
  bool asking_ = true;            // frames may be followed by the status question
};

}  // namespace console::tty
