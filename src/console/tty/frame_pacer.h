#pragma once
// At most one frame waits for a slow terminal. After a frame the terminal may be asked
// to report once it has taken everything written (a device status question); where its
// answers come later than a frame's time, the link is slow, and while an answer is
// awaited the next frame is held, each newer one replacing it, so that the screen
// settles within a frame of the last change instead of playing back a backlog. A slow
// link is fast again once an answer shows that a big frame would be on time. A
// terminal that never answers is never held up: frames wait only once answers came
// late, and an answer awaited longer than twice what the last answers took (the
// program may not be reading them while it works) stops the waiting.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace console::tty {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Asks the terminal for its status: it answers "ready" (CSI 0 n) after the bytes
  // before it.
  static constexpr std::string_view kQuestion = "\x1b[5n";

  // Whether a frame may be written now: not while a slow terminal has yet to take the
  // last one.
  bool may_write(Clock::time_point now);

  // A frame of `bytes` is written at `now`; true when the question is to follow it:
  // after the first frame on a link not yet measured, after a big frame, and after
  // every frame while the link is slow.
  bool ask_after(std::size_t bytes, Clock::time_point now);

  // The terminal answered at `now`.
  void answered(Clock::time_point now);

  // When the answer awaited should have come (twice the time its frame takes at the
  // speed last measured; once the waiting stopped, the longest wait after the last
  // question); none when no answer is to come.
  std::optional<Clock::time_point> answer_due() const;

  // When a held frame goes out even without an answer; none while none is awaited.
  std::optional<Clock::time_point> deadline() const;

  // What the terminal took is no longer known (another program had it): no answer is
  // awaited, and the link is measured again.
  void reset();

 private:
  // An answer awaited too long: frames go out unheld, the link is measured again, and
  // the answers still to come are still counted.
  void stop_waiting();

  // How long `bytes` take at the speed last measured (only once one was).
  std::chrono::duration<double> carried_in(std::size_t bytes) const;

  bool slow_ = false;                       // the last answer came later than a frame's time
  std::optional<Clock::time_point> asked_;  // the question timed by its answer
  std::size_t asked_bytes_ = 0;             // the frame it followed
  Clock::time_point last_question_{};       // the last question asked
  int owed_ = 0;                            // questions whose answers are still to come
  double bytes_per_second_ = 0;             // how fast the last answered frame went
};

}  // namespace console::tty
