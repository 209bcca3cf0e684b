// Frames held for a slow terminal: only once its answers came late, one at a time,
// never for one that does not answer, and never for ever.

#include "console/tty/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using console::tty::FramePacer;
using namespace std::chrono_literals;

const FramePacer::Clock::time_point kStart{};

TEST(FramePacer, AFastTerminalIsAskedOnlyAfterBigFramesAndNeverHeldUp) {
  FramePacer p;
  EXPECT_FALSE(p.ask_after(150, kStart));
  EXPECT_TRUE(p.ask_after(2000, kStart));
  EXPECT_TRUE(p.may_write(kStart + 1ms)) << "the first answer is not in yet";
  EXPECT_FALSE(p.ask_after(2000, kStart + 1ms)) << "one question at a time";
  p.answered(kStart + 2ms);
  EXPECT_TRUE(p.may_write(kStart + 3ms));
  EXPECT_FALSE(p.ask_after(150, kStart + 3ms));
  EXPECT_FALSE(p.deadline());
}

TEST(FramePacer, ASlowTerminalHoldsTheNextFrameUntilItTookTheLast) {
  FramePacer p;
  ASSERT_TRUE(p.ask_after(1200, kStart));
  p.answered(kStart + 1250ms);  // 9,600 baud
  EXPECT_TRUE(p.may_write(kStart + 1250ms));
  EXPECT_TRUE(p.ask_after(150, kStart + 1250ms)) << "every frame asks now";
  EXPECT_FALSE(p.may_write(kStart + 1300ms));
  ASSERT_TRUE(p.deadline());
  p.answered(kStart + 1410ms);
  EXPECT_TRUE(p.may_write(kStart + 1410ms));
  // A link become fast again: its answer is in within a frame.
  EXPECT_TRUE(p.ask_after(150, kStart + 1410ms));
  p.answered(kStart + 1411ms);
  EXPECT_FALSE(p.ask_after(150, kStart + 1420ms));
}

// 1,200 bytes a second: a frame of 150 bytes should take 125 ms, and is waited for
// twice that (at least a quarter of a second).
TEST(FramePacer, AnAnswerThatDoesNotComeStopsTheWaiting) {
  FramePacer p;
  ASSERT_TRUE(p.ask_after(1200, kStart));
  p.answered(kStart + 1s);
  ASSERT_TRUE(p.ask_after(300, kStart + 1s));
  EXPECT_FALSE(p.may_write(kStart + 1s + 499ms));
  EXPECT_EQ(*p.deadline(), kStart + 1s + 500ms);
  EXPECT_TRUE(p.may_write(kStart + 1s + 500ms));
  EXPECT_FALSE(p.ask_after(150, kStart + 2s)) << "measured again only by a big frame";
}

}  // namespace
