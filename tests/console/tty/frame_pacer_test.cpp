// Frames held for a slow terminal: only once its answers came late, one at a time,
// never for one that does not answer, and never for ever.

#include "console/tty/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using console::tty::FramePacer;
using namespace std::chrono_literals;

const FramePacer::Clock::time_point kStart{};

TEST(FramePacer, AFastTerminalIsAskedOnlyAfterBigFramesAndNeverHeldUp) {
  FramePacer p;
  EXPECT_TRUE(p.ask_after(150, kStart)) << "the link is not measured yet";
  p.answered(kStart);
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
  EXPECT_TRUE(p.ask_after(150, kStart + 2s)) << "measured again by the next frame";
  EXPECT_TRUE(p.may_write(kStart + 2s + 100ms)) << "not held before an answer came late";
}

// Once the waiting stopped, the next frame asks again while the first answer is still to
// come: both answers are waited for (neither may reach the shell), and the first one
// does not time the second question.
TEST(FramePacer, AnAnswerStillToComeWhenTheWaitingStoppedIsAwaitedToo) {
  FramePacer p;
  ASSERT_TRUE(p.ask_after(1200, kStart));
  p.answered(kStart + 1250ms);  // 960 bytes a second
  ASSERT_TRUE(p.ask_after(150, kStart + 1260ms));
  ASSERT_TRUE(p.may_write(kStart + 1600ms)) << "the waiting stopped";
  ASSERT_TRUE(p.ask_after(150, kStart + 1600ms));
  p.answered(kStart + 1650ms);
  EXPECT_TRUE(p.answer_due()) << "the second answer is still to come";
  EXPECT_TRUE(p.may_write(kStart + 1660ms)) << "not known slow again by the first answer";
  p.answered(kStart + 1770ms);
  EXPECT_FALSE(p.answer_due());
  EXPECT_TRUE(p.may_write(kStart + 1780ms));
  EXPECT_TRUE(p.ask_after(150, kStart + 1780ms)) << "timed by its own answer: slow";
  EXPECT_FALSE(p.may_write(kStart + 1800ms));
}

// A timeline of frames and answers: each frame is written or held, and each written one
// is or is not followed by the question.
struct Step {
  int at_ms;
  enum { Frame, Answer } what;
  std::size_t bytes = 0;
  bool written = false;
  bool asked = false;
};

struct Timeline {
  const char* name;
  std::vector<Step> steps;
};

void play(const Timeline& t) {
  FramePacer p;
  for (std::size_t i = 0; i < t.steps.size(); ++i) {
    const Step& s = t.steps[i];
    const FramePacer::Clock::time_point now = kStart + std::chrono::milliseconds(s.at_ms);
    if (s.what == Step::Answer) {
      p.answered(now);
      continue;
    }
    const bool written = p.may_write(now);
    EXPECT_EQ(written, s.written) << t.name << ", step " << i;
    if (written) {
      EXPECT_EQ(p.ask_after(s.bytes, now), s.asked) << t.name << ", step " << i;
    }
  }
}

TEST(FramePacer, TimelinesOfFramesAndAnswers) {
  using S = Step;
  const Timeline timelines[] = {
      {"answers on time: asked after big frames only, never held",
       {{0, S::Frame, 1200, true, true},
        {5, S::Answer},
        {30, S::Frame, 150, true, false},
        {60, S::Frame, 1500, true, true},
        {61, S::Frame, 150, true, false},
        {65, S::Answer},
        {90, S::Frame, 150, true, false}}},
      {"answers late (9,600 baud): held while the answer is awaited",
       {{0, S::Frame, 1200, true, true},
        {1250, S::Answer},
        {1260, S::Frame, 150, true, true},
        {1290, S::Frame, 150, false},
        {1320, S::Frame, 150, false},
        {1420, S::Answer},
        {1420, S::Frame, 150, true, true}}},
      {"never answers: never held, asked once",
       {{0, S::Frame, 1200, true, true},
        {30, S::Frame, 150, true, false},
        {60, S::Frame, 1500, true, false},
        {20000, S::Frame, 1500, true, false}}},
      {"a small frame answered quickly does not show a slow line fast",
       {{0, S::Frame, 1200, true, true},
        {1250, S::Answer},
        {1260, S::Frame, 10, true, true},
        {1272, S::Answer},
        {1290, S::Frame, 150, true, true},
        {1320, S::Frame, 150, false}}},
      {"an answer showing that a big frame would be on time shows the link fast again",
       {{0, S::Frame, 1200, true, true},
        {1250, S::Answer},
        {1260, S::Frame, 150, true, true},
        {1262, S::Answer},
        {1290, S::Frame, 150, true, false},
        {1320, S::Frame, 150, true, false}}},
      {"a fast link late once is shown fast again by a small frame answered at its speed",
       {{0, S::Frame, 1200, true, true},
        {25, S::Answer},
        {30, S::Frame, 120, true, true},
        {31, S::Answer},
        {60, S::Frame, 120, true, false},
        {90, S::Frame, 120, true, false}}},
      {"once an answer came too late, the line is measured again by the next frame",
       {{0, S::Frame, 1200, true, true},
        {1250, S::Answer},
        {1260, S::Frame, 150, true, true},
        {1290, S::Frame, 150, false},
        {1580, S::Frame, 150, true, true},
        {1700, S::Answer},
        {1750, S::Answer},
        {1760, S::Frame, 150, true, true},
        {1790, S::Frame, 150, false}}},
      {"a line not yet measured is asked after its first frame, whatever its size",
       {{0, S::Frame, 150, true, true},
        {160, S::Answer},
        {170, S::Frame, 150, true, true},
        {200, S::Frame, 150, false}}},
  };
  for (const Timeline& t : timelines) play(t);
}

}  // namespace
