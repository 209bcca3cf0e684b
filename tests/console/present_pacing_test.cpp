// Presenting during long jobs: a job that only writes the screen is shown a frame at a
// time, and the answer to a key is not shown before it is drawn whole.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "console/key_services.h"
#include "console/screen.h"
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

TEST(PresentPacing, TheAnswerToAKeyIsShownWholeAtTheNextWait) {
  ScriptedSession s;
  // The key comes long after the last frame.
  s.term().then([] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }).key('a').key('b');
  console::WAITKEY(0);
  const int before = s.term().presents();
  for (int row = 1; row <= 25; ++row) console::SCRWRITE(std::string(80, 'x'), row, 1, 0x1F);
  EXPECT_EQ(s.term().presents(), before);
  console::WAITKEY(0);
  EXPECT_EQ(s.term().presents(), before + 1);
  EXPECT_EQ(s.term().last_presented()[24 * 80 + 79].ch, 'x');
}

}  // namespace
