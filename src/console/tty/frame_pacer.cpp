// Frames held back while a slow terminal has not taken the last one.

#include "console/tty/frame_pacer.h"

#include <algorithm>

namespace console::tty {
namespace {

// An answer later than this, the time between two frames, means frames would queue.
constexpr auto kFrameTime = std::chrono::milliseconds(20);

// Frames at least this big are followed by the question even on a fast link, so that
// a link that became slow is found.
constexpr std::size_t kMeasuredFrame = 1000;

// An answer awaited longer than twice the time the frame should take, or than this
// (longer than the biggest frame takes at 2,400 baud), is taken as one that will not
// come (the program may not be reading while it works), and frames go out unheld
// again.
constexpr auto kLongestWait = std::chrono::seconds(15);
constexpr auto kShortestWait = std::chrono::milliseconds(250);

}  // namespace

bool FramePacer::may_write(Clock::time_point now) {
  if (!asked_ || !slow_) return true;
  if (now < *deadline()) return false;
  stop_waiting();
  return true;
}

bool FramePacer::ask_after(std::size_t bytes, Clock::time_point now) {
  const bool measured = bytes_per_second_ > 0;
  if (asked_ || bytes == 0 || (!slow_ && measured && bytes < kMeasuredFrame)) return false;
  asked_ = now;
  asked_bytes_ = bytes;
  last_question_ = now;
  ++owed_;
  return true;
}

void FramePacer::answered(Clock::time_point now) {
  if (owed_ == 0) return;
  // Answers come in the order of their questions: while another is still to come,
  // this one answers an earlier question than the timed one.
  if (--owed_ > 0 || !asked_) return;
  const std::chrono::duration<double> took = now - *asked_;
  // An answer within the same tick of the clock still measures the link (as very fast).
  constexpr double kTick = 1e-6;
  bytes_per_second_ = static_cast<double>(asked_bytes_) / std::max(took.count(), kTick);
  const bool late = took > kFrameTime;
  // A slow link is fast again only where a big frame would now be on time: a small
  // frame's answer is on time on a slow link too.
  if (late || !slow_ || carried_in(kMeasuredFrame) <= kFrameTime) slow_ = late;
  asked_.reset();
}

std::optional<FramePacer::Clock::time_point> FramePacer::deadline() const {
  return slow_ ? answer_due() : std::nullopt;
}

std::optional<FramePacer::Clock::time_point> FramePacer::answer_due() const {
  if (owed_ == 0) return std::nullopt;
  if (!asked_) return last_question_ + kLongestWait;
  if (bytes_per_second_ <= 0) return *asked_ + kLongestWait;
  const auto twice = std::chrono::duration_cast<Clock::duration>(2 * carried_in(asked_bytes_));
  return *asked_ + std::clamp<Clock::duration>(twice, kShortestWait, kLongestWait);
}

std::chrono::duration<double> FramePacer::carried_in(std::size_t bytes) const {
  return std::chrono::duration<double>(static_cast<double>(bytes) / bytes_per_second_);
}

void FramePacer::stop_waiting() {
  slow_ = false;
  asked_.reset();
  bytes_per_second_ = 0;
}

void FramePacer::reset() {
  stop_waiting();
  owed_ = 0;
}

}  // namespace console::tty
