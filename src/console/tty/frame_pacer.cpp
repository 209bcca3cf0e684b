// Frames held back while a slow terminal has not taken the last one.

#include "console/tty/frame_pacer.h"

namespace console::tty {
namespace {

// An answer later than this, the time between two frames, means frames would queue.
constexpr auto kFrameTime = std::chrono::milliseconds(20);

// Frames at least this big are followed by the question even on a fast link, so that
// a link that became slow is found.
constexpr std::size_t kMeasuredFrame = 1000;

// Longer than the biggest frame takes at 2,400 baud: an answer awaited longer is taken
// as one that will not come, and frames go out unheld again.
constexpr auto kLongestWait = std::chrono::seconds(15);

}  // namespace

bool FramePacer::may_write(Clock::time_point now) {
  if (!asked_ || !slow_) return true;
  if (now - *asked_ < kLongestWait) return false;
  reset();
  return true;
}

bool FramePacer::ask_after(std::size_t bytes, Clock::time_point now) {
  if (asked_ || bytes == 0 || (!slow_ && bytes < kMeasuredFrame)) return false;
  asked_ = now;
  return true;
}

void FramePacer::answered(Clock::time_point now) {
  if (!asked_) return;
  slow_ = now - *asked_ > kFrameTime;
  asked_.reset();
}

std::optional<FramePacer::Clock::time_point> FramePacer::deadline() const {
  if (!asked_ || !slow_) return std::nullopt;
  return *asked_ + kLongestWait;
}

void FramePacer::reset() {
  slow_ = false;
  asked_.reset();
}

}  // namespace console::tty
