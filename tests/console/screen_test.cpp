/*
 * Writes, paints, saves and clears parts of a 25 by 80 text screen and reads the cells back to see
 * what changed. Tests that touch the screen create a ScriptedSession first; the console functions
 * then act on the shared screen, and the session reads its characters and attributes. Rows and
 * columns count from 1.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include "support/session.h"

namespace {

using testing_support::ScriptedSession;

TEST(Scrwrite, RunsOnPastColumn80IntoNextRow) {
  ScriptedSession s;
  console::SCRWRITE("XY", 1, 80, 0x1E);
  EXPECT_EQ(s.text(1, 80, 1), "X");
  EXPECT_EQ(s.text(2, 1, 1), "Y");
  EXPECT_EQ(s.attr(2, 1), 0x1E);
}

TEST(Scrwrite, EmptyTextChangesNothing) {
  ScriptedSession s;
  auto before = console::screen();
  console::SCRWRITE("", 3, 3, 0x70);
  EXPECT_EQ(before, console::screen());
}

TEST(Attributes, MakeAttrTable) {
  struct Case {
    int fg, bg, attr;
  };
  // A foreground of 16 or more sets the top bit: 31 is 16 + 15, which on background 0 gives 0x80 +
  // 0x0F = 0x8F. A background of 8 or more sets the same bit, as 12 does in 0xCF.
  for (Case c : {Case{14, 1, 0x1E}, Case{31, 0, 0x8F}, Case{15, 12, 0xCF}, Case{31, 15, 0xFF},
                 Case{7, 0, 0x07}, Case{0, 7, 0x70}}) {
    EXPECT_EQ(console::MAKEATTR(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;
  }
}

TEST(Attributes, SplitAttrFollowsBlinkMode) {
  ScriptedSession s;
  // The top bit of 0x9E is read in two ways. With blink off it belongs to the background, giving 9
  // on foreground 14; with blink on it moves to the foreground, giving 14 + 16 = 30 on background
  // 1.
  console::SETBLINK(0);
  EXPECT_EQ(console::SPLITATTR(0x9E).fg, 14);
  EXPECT_EQ(console::SPLITATTR(0x9E).bg, 9);
  console::SETBLINK(1);
  EXPECT_EQ(console::SPLITATTR(0x9E).fg, 30);
  EXPECT_EQ(console::SPLITATTR(0x9E).bg, 1);
}

TEST(Areas, SizeAndSaveRestoreRoundTrip) {
  ScriptedSession s;
  EXPECT_EQ(console::AREASIZE(1, 1, 25, 80), 2000);
  // The bottom row lies above the top row, which gives -1 instead of a size.
  EXPECT_EQ(console::AREASIZE(5, 10, 4, 20), -1);
  console::SCRWRITE("HELLO", 5, 10, 0x4E);
  auto saved = console::SAVEAREA(4, 8, 6, 20);
  // This overwrites columns 8 to 19, all inside the saved area, so the blanks in columns 8 and 9
  // must come back along with the word.
  console::SCRWRITE("xxxxxxxxxxxx", 5, 8, 0x07);
  console::RESTAREA(saved, 4, 8, 6, 20);
  EXPECT_EQ(s.text(5, 10, 5), "HELLO");
  EXPECT_EQ(s.attr(5, 10), 0x4E);
  EXPECT_EQ(s.text(5, 8, 2), "  ");
}

TEST(Areas, PaintKeepsCharacters) {
  ScriptedSession s;
  console::SCRWRITE("AB", 2, 2, 0x07);
  console::PAINTAREA(2, 2, 2, 2, 0x70);
  EXPECT_EQ(s.text(2, 2, 2), "AB");
  EXPECT_EQ(s.attr(2, 2), 0x70);
  // The painted area is one cell, so its right neighbour keeps the old attribute.
  EXPECT_EQ(s.attr(2, 3), 0x07);
}

TEST(Fadecls, BlanksEveryCellInTheAttribute) {
  ScriptedSession s;
  console::SCRWRITE(std::string(80, 'Z'), 10, 1, 0x1F);
  console::FADECLS(0x07);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.row(r), std::string(80, ' '));
  EXPECT_EQ(s.attr(10, 33), 0x07);
  EXPECT_GE(s.term().presents(), 8);  // one visible sweep after another
}

}  // namespace
