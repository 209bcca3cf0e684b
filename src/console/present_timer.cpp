// The presenting thread: waits for the due time of the oldest change not yet shown.

#include "console/present_timer.h"

#include <algorithm>

#include "system/quiet_thread.h"

namespace console {

PresentTimer::PresentTimer(Terminal& terminal) : terminal_(terminal) {
  thread_ = sys::start_quiet_thread([this] { run(); });
}

PresentTimer::~PresentTimer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so run() cannot test stop_ and then miss the wake-up before it waits.
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PresentTimer::note(const ScreenCells& cells, int first, int last, const CursorState& cursor,
                        int blink_mode, Clock::time_point due) {
  bool sooner = false;
  {
    std::lock_guard lock(mutex_);
    if (!copied_whole_) {
      first = 0;
      last = kRows * kCols;
      copied_whole_ = true;
    }
    std::copy(cells.begin() + first, cells.begin() + last, cells_.begin() + first);
    cursor_ = cursor;
    blink_mode_ = blink_mode;
    sooner = !due_ || due < *due_;
    if (sooner) due_ = due;
  }
  if (sooner) wake_.notify_one();
}

void PresentTimer::present_now(const ScreenCells& cells, const CursorState& cursor,
                               int blink_mode) {
  std::lock_guard lock(mutex_);
  due_.reset();
  // What a write shown at once changed is in no note: the copy takes it here.
  cells_ = cells;
  copied_whole_ = true;
  terminal_.present(cells, cursor, blink_mode);
}

void PresentTimer::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (!due_) {
      wake_.wait(lock);
    } else if (Clock::now() < *due_) {
      wake_.wait_until(lock, *due_);
    } else {
      // Cleared first, or the loop would present the same frame again without waiting.
      due_.reset();
      terminal_.present(cells_, cursor_, blink_mode_);
    }
  }
}

}  // namespace console
