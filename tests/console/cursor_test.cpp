// Cursor-based output: the print position, and the tone that stands in for the speaker.

#include "console/cursor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "console/terminal.h"
#include "support/session.h"

namespace {

using testing_support::ScriptedSession;

// A terminal someone watches: it logs presents ('P') and bells ('B') in order.
class WatchedTerminal final : public console::Terminal {
 public:
  void present(const console::ScreenCells& cells, const console::CursorState&, int) override {
    log += 'P';
    // Keeps a copy of the cells, so the test can inspect what was shown after later output.
    shown = cells;
  }
  std::optional<console::InputEvent> next_event(int) override { return std::nullopt; }
  void bell() override { log += 'B'; }
  bool has_mouse() const override { return false; }
  std::string log;
  console::ScreenCells shown{};
};

TEST(Tone, ShowsTheScreenThenSoundsAndLastsItsTicks) {
  ScriptedSession s;
  WatchedTerminal watched;
  console::attach_terminal(&watched);
  // Brings the screen up to date and then empties the log, so that the P found later belongs to
  // the exclamation mark written just before the tone.
  console::present();
  watched.log.clear();
  console::SCRWRITE("!", 3, 3, 0x07);
  const auto start = std::chrono::steady_clock::now();
  console::TONE(540, 0.5F);
  const auto took = std::chrono::steady_clock::now() - start;
  // The local terminal is destroyed before the session, so the console is given the session's
  // terminal again before any check can leave the test.
  console::attach_terminal(&s.term());
  EXPECT_EQ(watched.log, "PB");
  // Screen positions count from 1 and cells from 0, so row 3, column 3 is cell 2 * 80 + 2 = 162.
  EXPECT_EQ(watched.shown[2 * 80 + 2].ch, '!');
  // Half a tick of 1/18.2 s.
  EXPECT_GE(took, std::chrono::microseconds(27'400));
}

// A terminal with a tone generator of its own: it logs the tones it is asked for.
class Speaker final : public console::Terminal {
 public:
  void present(const console::ScreenCells&, const console::CursorState&, int) override {}
  std::optional<console::InputEvent> next_event(int) override { return std::nullopt; }
  void bell() override { ++bells; }
  bool has_mouse() const override { return false; }
  // Records the length in seconds, while TONE takes ticks.
  void tone(int frequency, std::chrono::duration<double> length) override {
    tones.emplace_back(frequency, length.count());
  }
  int bells = 0;
  std::vector<std::pair<int, double>> tones;
};

TEST(Tone, ATerminalThatSoundsTonesGetsTheFrequencyAndTheLengthOfTheTicks) {
  ScriptedSession s;
  Speaker speaker;
  console::attach_terminal(&speaker);
  console::TONE(540, 0.5F);
  // At 18.2 ticks a second this is exactly one second, and the half tick above is about 0.0275 s.
  // The comparison allows a small difference because the ticks are passed as float.
  console::TONE(380, 18.2F);
  console::attach_terminal(&s.term());
  EXPECT_EQ(speaker.bells, 0);
  ASSERT_EQ(speaker.tones.size(), 2u);
  EXPECT_EQ(speaker.tones[0].first, 540);
  EXPECT_NEAR(speaker.tones[0].second, 0.5 / 18.2, 1e-6);
  EXPECT_EQ(speaker.tones[1].first, 380);
  EXPECT_NEAR(speaker.tones[1].second, 1.0, 1e-6);
}

TEST(Printtext, ACursorOffTheScreenWritesNothingAndStillMoves) {
  ScriptedSession s;
  struct Case {
    int row, col;
    // From column 79 the two characters take columns 79 and 80, so the column wraps to 1 while the
    // row stays at 30. Rows 0 and 26 show the same on either side of the screen.
    console::CursorPos after;
  } cases[] = {{0, 5, {0, 7}}, {26, 1, {26, 3}}, {30, 79, {30, 1}}};
  for (const Case& c : cases) {
    const console::ScreenCells before = console::screen();
    console::SETCURSOR(c.row, c.col);
    console::PRINTTEXT("ab");
    EXPECT_EQ(console::screen(), before) << c.row << "," << c.col;
    ASSERT_EQ(console::GETCURSOR().row, c.after.row) << c.row << "," << c.col;
    ASSERT_EQ(console::GETCURSOR().col, c.after.col) << c.row << "," << c.col;
  }
  // The last case left the cursor at row 30, column 1, so the tab also starts off the screen.
  console::PRINTTAB(10);  // comes back below the screen as well
  EXPECT_EQ(console::GETCURSOR().col, 10);
}

}  // namespace
