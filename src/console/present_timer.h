#pragma once
// A thread that presents the screen when the program wrote it and then went on working
// without writing again or asking for a key (a sort after "Sorting  Index ..."). The
// program's thread hands it the cells each write changed, so that it keeps a copy of the
// screen; frames from both threads go to the terminal in order, under one lock.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "console/cursor.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace console {

class PresentTimer {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the thread; the terminal must allow presents from it (presents_from_timer).
  explicit PresentTimer(Terminal& terminal);
  ~PresentTimer();
  PresentTimer(const PresentTimer&) = delete;
  PresentTimer& operator=(const PresentTimer&) = delete;

  // The screen after a write that changed the cells from `first` to before `last`; the
  // timer presents its copy at `due` unless a present comes first. Only those cells are
  // copied, once the copy holds the whole screen.
  void note(const ScreenCells& cells, int first, int last, const CursorState& cursor,
            int blink_mode, Clock::time_point due);

  // Presents on the calling thread, after any frame of the timer's and before the next.
  void present_now(const ScreenCells& cells, const CursorState& cursor, int blink_mode);

 private:
  void run();

  Terminal& terminal_;
  std::mutex mutex_;
  std::condition_variable wake_;
  ScreenCells cells_{};
  bool copied_whole_ = false;  // cells_ is the screen as of the last note
  CursorState cursor_{};
  int blink_mode_ = 0;
  std::optional<Clock::time_point> due_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace console
