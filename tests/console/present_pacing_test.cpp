// Presenting during long jobs: a job that only writes the screen is shown a frame at a
// time, text written before a long stretch without writes is shown all the same, and
// the answer to a key is not shown before it is drawn whole.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "console/key_services.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "support/session.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::ScriptedSession;

TEST(PresentPacing, AJobThatOnlyWritesIsShownAFrameAtATime) {
  ScriptedSession s;
  const auto until = Clock::now() + std::chrono::milliseconds(120);
  int n = 0;
  while (Clock::now() < until) console::SCRWRITE(std::to_string(++n), 25, 35, 0x70);
  // 120 ms of writing is several frames of about 16 ms, never one per write.
  EXPECT_GE(s.term().presents(), 2);
  EXPECT_LE(s.term().presents(), 8);
  EXPECT_TRUE(std::isdigit(s.term().last_presented()[24 * 80 + 34].ch));  // the count, shown
}

// A terminal that allows presents from the timer's thread, as the real one does.
class TimedTerminal final : public console::Terminal {
 public:
  void present(const console::ScreenCells& cells, const console::CursorState&, int) override {
    std::lock_guard lock(mutex_);
    ++presents_;
    last_ = cells;
  }
  std::optional<console::InputEvent> next_event(int) override { return std::nullopt; }
  void bell() override {}
  bool has_mouse() const override { return false; }
  bool presents_from_timer() const override { return true; }

  std::string shown(int row, int col, int len) {
    std::lock_guard lock(mutex_);
    std::string text;
    for (int i = 0; i < len; ++i)
      text += static_cast<char>(last_[(row - 1) * console::kCols + col - 1 + i].ch);
    return text;
  }
  int presents() {
    std::lock_guard lock(mutex_);
    return presents_;
  }

 private:
  std::mutex mutex_;
  int presents_ = 0;
  console::ScreenCells last_{};
};

TEST(PresentPacing, TextWrittenBeforeALongComputationIsShownWithoutAnotherWrite) {
  TimedTerminal term;
  console::screen().fill(console::Cell{});
  console::attach_terminal(&term);
  console::present();
  const int before = term.presents();
  console::SCRWRITE("Building Index ...", 12, 30, 0x1F);
  console::SCRWRITE("Sorting  Index ...", 12, 30, 0x1F);
  // The program computes now and writes nothing; the frame comes all the same.
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (term.presents() == before && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(term.shown(12, 30, 18), "Sorting  Index ...");
  console::attach_terminal(nullptr);
}

// The timer is told only the cells a write changed: what the screen held before is in
// its frame too, and a cursor moved after the write takes nothing away.
TEST(PresentPacing, TheTimersFrameHoldsTheScreenWrittenBeforeIt) {
  TimedTerminal term;
  console::screen().fill(console::Cell{});
  console::SCRWRITE("Players", 3, 1, 0x1F);  // no terminal yet: not presented
  console::attach_terminal(&term);
  console::SCRWRITE("Sorting  Index ...", 12, 30, 0x1F);
  console::SETCURSOR(1, 1);
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (term.presents() == 0 && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(term.shown(3, 1, 7), "Players");
  EXPECT_EQ(term.shown(12, 30, 18), "Sorting  Index ...");
  console::attach_terminal(nullptr);
}

// A write that is shown at once, because the change before it is a frame old, is in the
// timer's frames after it too: the timer keeps only the cells each later write changes.
TEST(PresentPacing, AWriteShownAtOnceStaysInTheTimersLaterFrames) {
  TimedTerminal term;
  console::screen().fill(console::Cell{});
  console::attach_terminal(&term);
  console::SCRWRITE("AAAA", 5, 1, 0x1F);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the timer shows it
  console::SCRWRITE("BBBB", 6, 1, 0x1F);                       // a frame late: shown at once
  const int before = term.presents();
  console::SCRWRITE("CCCC", 7, 1, 0x1F);  // left to the timer
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (term.presents() == before && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(term.shown(7, 1, 4), "CCCC");
  EXPECT_EQ(term.shown(6, 1, 4), "BBBB");
  EXPECT_EQ(term.shown(5, 1, 4), "AAAA");
  console::attach_terminal(nullptr);
}

TEST(PresentPacing, TheAnswerToAKeyIsShownWholeAtTheNextWait) {
  ScriptedSession s;
  // The key comes long after the last frame.
  s.term()
      .then([] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); })
      .key('a')
      .key('b');
  console::WAITKEY(0);
  const int before = s.term().presents();
  for (int row = 1; row <= 25; ++row) console::SCRWRITE(std::string(80, 'x'), row, 1, 0x1F);
  EXPECT_EQ(s.term().presents(), before);
  console::WAITKEY(0);
  EXPECT_EQ(s.term().presents(), before + 1);
  EXPECT_EQ(s.term().last_presented()[24 * 80 + 79].ch, 'x');
}

}  // namespace
