// The message box, the beep and area clearing, read back from the screen.

#include <gtest/gtest.h>

#include "console/cursor.h"
#include "console/key_services.h"
#include "console/screen.h"
#include "support/session.h"
#include "toolkit/beep.h"
#include "toolkit/clrarea.h"
#include "toolkit/msgbox.h"

namespace {

using testing_support::ScriptedSession;

// A screen full of distinct cells, so that a restore that misses one shows.
void fill_pattern() {
  // The letter changes with each step right or down, so text shifted by one cell shows as well.
  // The mask keeps the top attribute bit clear.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      console::cell_at(r, c) = console::Cell{static_cast<std::uint8_t>('A' + (r + c) % 26),
                                             static_cast<std::uint8_t>((r * 7 + c) & 0x7F)};
}

TEST(Msgbox, DrawsTheBoxWaitsForAKeyAndRestoresTheScreen) {
  ScriptedSession s;
  fill_pattern();
  const console::ScreenCells before = console::screen();
  // Proves that the check ran: if the script never reached that step, its expectations would be
  // skipped without a failure.
  bool checked = false;
  s.term().then([&] {
    checked = true;
    // The frame: rows 21..25, columns 22..54, double lines, title on the top edge.
    EXPECT_EQ(console::SCREENCHAR(21, 22), 201);
    EXPECT_EQ(console::SCREENCHAR(21, 54), 187);
    EXPECT_EQ(console::SCREENCHAR(25, 22), 200);
    EXPECT_EQ(console::SCREENCHAR(25, 54), 188);
    EXPECT_EQ(console::SCREENCHAR(23, 22), 186);
    EXPECT_EQ(ScriptedSession::text(21, 23, 11), "[ Message ]");
    EXPECT_EQ(ScriptedSession::text(22, 23, 31), std::string(31, ' '));
    // The 29 characters of the prompt outweigh the 10 of the message, so the inside is 29 + 2 = 31
    // wide and starts in column (78 - 31) / 2 = 23. The message begins at its left edge and blanks
    // fill the other 21 places.
    EXPECT_EQ(ScriptedSession::text(23, 23, 31), "0123456789" + std::string(21, ' '));
    EXPECT_EQ(ScriptedSession::text(24, 23, 31), std::string(31, ' '));
    EXPECT_EQ(ScriptedSession::text(25, 23, 29), "[ Press any KEY to continue ]");
    // The prompt ends in column 51, and from there the double line of the bottom edge goes on.
    EXPECT_EQ(console::SCREENCHAR(25, 52), 205);
    for (int c : {22, 23, 40, 54}) EXPECT_EQ(ScriptedSession::attr(23, c), 0x4F);
    EXPECT_EQ(ScriptedSession::attr(25, 30), 0x4F);
    // Outside the frame nothing changed.
    EXPECT_EQ(console::cell_at(23, 21), before[22 * 80 + 20]);
    // cell_at counts rows and columns from 1, the saved cells run from 0 row by row, so (20, 30)
    // is found at 19 * 80 + 29.
    EXPECT_EQ(console::cell_at(20, 30), before[19 * 80 + 29]);
  });
  s.term().key('x');
  toolkit::MSGBOX("0123456789", 0, 1);
  EXPECT_TRUE(checked);
  EXPECT_EQ(s.term().bells(), 2);  // the attention beep: two tones
  EXPECT_TRUE(s.term().drained());
  EXPECT_EQ(console::screen(), before);
}

TEST(Msgbox, WidthFollowsTheLongerOfMessageAndPrompt) {
  struct Case {
    int length;
    int frame_right;
    int prompt_col;
  };
  // Up to 29 characters the prompt sets the width. Beyond that the box grows with the message,
  // while the prompt is expected in column 24 for both 30 and 72 characters.
  for (const Case& c : {Case{29, 54, 23}, Case{30, 55, 24}, Case{72, 76, 24}}) {
    ScriptedSession s;
    const std::string message(static_cast<std::size_t>(c.length), 'M');
    // First column inside the frame, with the half dropped: 72 characters give (78 - 74) / 2 = 2,
    // and the right edge stands at 2 + 74 = 76.
    const int left = (78 - (std::max(c.length, 29) + 2)) / 2;
    s.term().then([&] {
      EXPECT_EQ(console::SCREENCHAR(21, left - 1), 201) << c.length;
      EXPECT_EQ(console::SCREENCHAR(21, c.frame_right), 187) << c.length;
      EXPECT_EQ(ScriptedSession::text(23, left, c.length), message);
      EXPECT_EQ(ScriptedSession::text(25, c.prompt_col, 29), "[ Press any KEY to continue ]")
          << c.length;
    });
    s.term().key(' ');
    toolkit::MSGBOX(message, 0, 0);
    EXPECT_TRUE(s.term().drained());
  }
}

TEST(Msgbox, MonochromeOneGivesBlackAnythingElseRed) {
  struct Case {
    int monochrome;
    int attr;
  };
  // The values 2 and -1 show that the flag is compared with 1 and not merely tested for being
  // non-zero.
  for (const Case& c : {Case{1, 0x0F}, Case{0, 0x4F}, Case{2, 0x4F}, Case{-1, 0x4F}}) {
    ScriptedSession s;
    s.term().then([&] {
      EXPECT_EQ(ScriptedSession::attr(23, 23), c.attr) << c.monochrome;
      EXPECT_EQ(ScriptedSession::attr(21, 22), c.attr) << c.monochrome;
      EXPECT_EQ(ScriptedSession::attr(25, 23), c.attr) << c.monochrome;
    });
    s.term().key(' ');
    toolkit::MSGBOX("TOO BIG!", c.monochrome, 0);
  }
}

TEST(Msgbox, EmptyMessageShowsOnlyThePromptOnRow24) {
  ScriptedSession s;
  fill_pattern();
  const console::ScreenCells before = console::screen();
  s.term().then([&] {
    EXPECT_EQ(ScriptedSession::text(24, 23, 29), "[ Press any KEY to continue ]");
    EXPECT_EQ(ScriptedSession::attr(24, 23), 0x4F);
    // No box: the cells around the prompt are the old ones.
    EXPECT_EQ(console::cell_at(24, 22), before[23 * 80 + 21]);
    EXPECT_EQ(console::cell_at(24, 52), before[23 * 80 + 51]);
    for (int r : {21, 22, 23, 25})
      for (int c = 1; c <= 80; ++c) EXPECT_EQ(console::cell_at(r, c), before[(r - 1) * 80 + c - 1]);
  });
  s.term().key(' ');
  toolkit::MSGBOX("", 0, 1);
  EXPECT_EQ(console::screen(), before);
}

TEST(Msgbox, AClickEndsTheWaitOnlyWithTheMouseFlag) {
  {
    ScriptedSession s;
    // The empty step separates the click from the key, so that the wait meets the click by itself
    // first.
    s.term().click(0, 5, 5).then([] {}).key('k');
    toolkit::MSGBOX("X", 0, 0);
    EXPECT_TRUE(s.term().drained());  // the click was ignored, the key ended it
  }
  {
    ScriptedSession s;
    s.term().click(2, 5, 5).then([] {}).key('k');
    // Only the last argument differs in effect from the case above: with 1 the click is enough,
    // and the k left in the script proves it.
    toolkit::MSGBOX("X", 0, 1);
    EXPECT_FALSE(s.term().drained());  // the click ended it, the key was never read
  }
}

TEST(Beep, SoundsTwoTones) {
  ScriptedSession s;
  toolkit::BEEP();
  EXPECT_EQ(s.term().bells(), 2);
}

TEST(Clrarea, BlanksTheRectangleAndMovesTheCursor) {
  ScriptedSession s;
  fill_pattern();
  const console::ScreenCells before = console::screen();
  // Clears rows 4 to 22, columns 2 to 79. Indicator row 0 means that no page text is written,
  // although page 3 of 9 is passed.
  toolkit::CLRAREA(4, 2, 22, 79, 0, 3, 9, 0x1E);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const bool inside = r >= 4 && r <= 22 && c >= 2 && c <= 79;
      const console::Cell expected = inside ? console::Cell{' ', 0x1E}
                                            : before[(r - 1) * 80 + c - 1];
      // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
      ASSERT_EQ(console::cell_at(r, c), expected) << r << "," << c;
    }
  }
  EXPECT_EQ(console::GETCURSOR().row, 4);
  EXPECT_EQ(console::GETCURSOR().col, 2);
}

TEST(Clrarea, PageIndicatorEndsInColumn79) {
  struct Case {
    int page_no;
    int page_count;
    int row;
    std::string text;
  };
  // The page number carries a sign place, so -1 gives "PG-1" with the minus where 2 has its blank.
  // Rows 3 and 24 lie outside the cleared rows 5 to 10: the indicator's row is independent of the
  // rectangle.
  for (const Case& c :
       {Case{2, 7, 5, "PG 2 of 7"}, Case{12, 12, 3, "PG 12 of 12"}, Case{-1, 3, 24, "PG-1 of 3"}}) {
    ScriptedSession s;
    toolkit::CLRAREA(5, 1, 10, 40, c.row, c.page_no, c.page_count, 0x70);
    // Counted back from column 79: "PG 2 of 7" has 9 characters and starts in column 80 - 9 = 71.
    const int col = 80 - static_cast<int>(c.text.size());
    EXPECT_EQ(ScriptedSession::text(c.row, col, static_cast<int>(c.text.size())), c.text);
    EXPECT_EQ(ScriptedSession::attr(c.row, col), 0x70);
    EXPECT_EQ(ScriptedSession::attr(c.row, 79), 0x70);
    EXPECT_EQ(ScriptedSession::attr(c.row, 80), 0x07);       // column 80 untouched
    EXPECT_EQ(ScriptedSession::attr(c.row, col - 1), 0x07);  // nothing left of it
  }
}

}  // namespace
