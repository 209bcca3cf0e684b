// The terminal backend: terminfo, modes, signals, the key decoder and the frame writer
// put together over standard input and output.

#include "console/tty/tty_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace console::tty {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kEnlarge = "please enlarge the window to 80x25";
constexpr std::string_view kIgnored = "keys are ignored until then";
constexpr int kSyncMode = 2026;
constexpr int kCtrlZ = 26;
constexpr int kScanZ = 44;

Capabilities load() {
  // Both ends are needed: keys and tty modes go through standard input, drawing and the window
  // size through standard output.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  std::string error;
  std::optional<Capabilities> caps = load_capabilities(STDOUT_FILENO, error);
  if (!caps) throw std::runtime_error(error);
  return *caps;
}

// What the Backspace key sends: the tty's erase character as the shell had it.
int erase_byte() {
  termios t{};
  if (tcgetattr(STDIN_FILENO, &t) != 0) return 0x7F;
  return t.c_cc[VERASE];
}

std::vector<EntryKey> entry_keys() {
  return keys_from_entry([](std::string_view name) { return string_capability(name); });
}

void write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Standard output may be non-blocking. Wait up to 100 ms for room and try again, so that a
    // sequence is not broken off in the middle.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

TtyTerminal::TtyTerminal()
    : caps_(load()),
      mouse_(!caps_.kmous.empty()),
      decoder_(entry_keys(), erase_byte(), caps_.keypad_enter_lf),
      writer_(caps_) {
  modes_.emplace(STDIN_FILENO, STDOUT_FILENO, caps_, mouse_);
  writer_.set_synchronised(caps_.sync);
  // Terminals that know xterm's private modes may offer synchronised output without
  // their entry saying so; the answer comes as input.
  if (!caps_.sync && knows_xterm_modes(caps_)) {
    write_all("\x1b[?2026$p");
    sync_asked_ = true;
  }
  measure();
}

void TtyTerminal::measure() {
  winsize ws{};
  const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
  std::lock_guard lock(output_mutex_);
  too_small_ = known && (ws.ws_row < kRows || ws.ws_col < kCols);
  window_rows_ = known ? ws.ws_row : kRows;
  window_cols_ = known ? ws.ws_col : kCols;
  notice_shown_ = false;
  writer_.set_size(window_rows_, window_cols_);
}

void TtyTerminal::present(const ScreenCells& cells, const CursorState& cursor, int blink_mode) {
  std::lock_guard lock(output_mutex_);
  if (released_) return;
  // Stopped and continued while a job runs: no key wait sees it, so the frame does.
  if (SignalWatch::take_display_lost()) {
    writer_.forget();
    notice_shown_ = false;
  }
  if (too_small_) {
    if (!notice_shown_) write_all(writer_.notice(kEnlarge, kIgnored, window_rows_, window_cols_));
    notice_shown_ = true;
    return;
  }
  if (!pacer_.may_write(Clock::now())) {
    held_ = HeldFrame{cells, cursor, blink_mode};
    return;
  }
  held_.reset();
  write_frame(writer_.frame(cells, cursor, blink_mode));
}

// When the frame held back goes out even without an answer; none when none is held.
std::optional<Clock::time_point> TtyTerminal::held_due() {
  std::lock_guard lock(output_mutex_);
  return held_ ? pacer_.deadline() : std::nullopt;
}

// A frame's bytes, followed by the question that tells when the terminal took them
// where the pacer wants it. The output lock is held.
void TtyTerminal::write_frame(std::string bytes) {
  if (asking_ && pacer_.ask_after(bytes.size(), Clock::now())) bytes += FramePacer::kQuestion;
  write_all(bytes);
}

// The frame held back, once the terminal took the last one or waited too long.
void TtyTerminal::write_held() {
  std::lock_guard lock(output_mutex_);
  if (!held_ || released_ || too_small_ || !pacer_.may_write(Clock::now())) return;
  const HeldFrame frame = *held_;
  held_.reset();
  write_frame(writer_.frame(frame.cells, frame.cursor, frame.blink_mode));
}

void TtyTerminal::bell() {
  std::lock_guard lock(output_mutex_);
  if (!released_) write_all(caps_.bel.empty() ? std::string("\a") : caps_.bel);
}

// The answer to a status question still awaited would be typed into whatever has the
// terminal next (the shell, a sibling): no question is asked any more, and the last
// one's answer is waited for and read, for as long as the terminal may take to send
// it, but never long.
void TtyTerminal::take_last_answer() {
  constexpr auto kLongestWait = std::chrono::seconds(2);
  Clock::time_point until;
  {
    std::lock_guard lock(output_mutex_);
    asking_ = false;
    const std::optional<Clock::time_point> due = pacer_.answer_due();
    if (!due) return;
    until = std::min(*due, Clock::now() + kLongestWait);
  }
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (left <= 0 || ::poll(&input, 1, static_cast<int>(left)) <= 0) return;
    read_input();
    std::lock_guard lock(output_mutex_);
    if (!pacer_.answer_due() || closed_) return;
  }
}

void TtyTerminal::release(std::string_view parting) {
  take_last_answer();
  std::lock_guard lock(output_mutex_);
  released_ = true;
  modes_->leave();
  // The program's screen stays in view only without an alternate screen, and shows the
  // lines only when it was not the too-small notice.
  if (!caps_.smcup.empty() || too_small_) write_all(crlf_lines(parting));
}

void TtyTerminal::retake() {
  std::lock_guard lock(output_mutex_);
  modes_->enter();
  released_ = false;
  writer_.forget();
  pacer_.reset();
  asking_ = true;
  notice_shown_ = false;
}

// Ctrl-Z typed: raw mode keeps the terminal from sending the stop signal, so it is sent
// here. The presenting timer waits meanwhile, so that no frame goes out around the
// bytes that give the terminal back.
void TtyTerminal::suspend() {
  take_last_answer();
  std::lock_guard lock(output_mutex_);
  signals_.stop_as_typed();
  // Continued: what the terminal took meanwhile is unknown.
  pacer_.reset();
  asking_ = true;
}

// The next decoded event the program may have: while the window is too small, keys are
// refused with a bell (one for a whole pasted text) and the mouse is not heard. Ctrl-Z
// typed (not pasted) is the program's to stop, not a key.
std::optional<InputEvent> TtyTerminal::decoded() {
  while (std::optional<InputEvent> event = decoder_.next(Clock::now())) {
    if (event->kind == InputEvent::Kind::Key && !event->pasted && event->ascii == kCtrlZ &&
        event->scan == kScanZ) {
      suspend();
      continue;
    }
    if (event->kind == InputEvent::Kind::PasteEnd) paste_refused_ = false;
    bool small = false;
    {
      std::lock_guard lock(output_mutex_);
      small = too_small_;
    }
    if (!small) return event;
    if (event->kind == InputEvent::Kind::Key && !(event->pasted && paste_refused_)) {
      bell();
      paste_refused_ = event->pasted;
    }
  }
  return std::nullopt;
}

std::optional<InputEvent> TtyTerminal::signalled() {
  const SignalWatch::Seen seen = signals_.take();
  if (seen.close_signal != 0) {
    if (ending_signal_ == 0) ending_signal_ = seen.close_signal;
    closed_ = true;
  }
  if (closed_) return InputEvent{InputEvent::Kind::Closed};
  if (!seen.resize && !seen.continued) return std::nullopt;
  measure();
  return InputEvent{InputEvent::Kind::Resize};
}

void TtyTerminal::read_input() {
  char bytes[4096];
  const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    closed_ = true;  // the terminal went away
    return;
  }
  decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), Clock::now());
  if (decoder_.ready_answers() != answers_seen_) {
    {
      // Each answer, so that the pacer knows which question the last one answers.
      std::lock_guard lock(output_mutex_);
      for (; answers_seen_ < decoder_.ready_answers(); ++answers_seen_) {
        pacer_.answered(Clock::now());
      }
    }
    write_held();
  }
  if (sync_asked_) {
    if (std::optional<int> state = decoder_.mode_state(kSyncMode)) {
      sync_asked_ = false;
      std::lock_guard lock(output_mutex_);
      // 1 set, 2 reset: known; 0 unknown, 3 and 4 permanently set or reset: no use.
      writer_.set_synchronised(*state == 1 || *state == 2);
    }
  }
}

std::optional<InputEvent> TtyTerminal::next_event(int timeout_ms) {
  const std::optional<Clock::time_point> until =
      timeout_ms < 0 ? std::nullopt
                     : std::optional(Clock::now() + std::chrono::milliseconds(timeout_ms));
  for (;;) {
    if (std::optional<InputEvent> event = signalled()) return event;
    if (std::optional<InputEvent> event = decoded()) return event;
    write_held();
    std::optional<Clock::time_point> wake = decoder_.deadline();
    if (until && (!wake || *until < *wake)) wake = until;
    if (const std::optional<Clock::time_point> due = held_due(); due && (!wake || *due < *wake)) {
      wake = due;
    }
    int wait_ms = -1;
    if (wake) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - Clock::now());
      wait_ms = static_cast<int>(std::max<long long>(left.count(), 0));
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      closed_ = true;
      continue;
    }
    if (fds[0].revents & POLLIN) {
      read_input();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      closed_ = true;
    }
    if (ready == 0 && until && Clock::now() >= *until) return decoded();
  }
}

}  // namespace console::tty
