// Cursor-based output: the print position.

#include "console/cursor.h"

#include <gtest/gtest.h>

#include <string>

#include "support/session.h"

namespace {

using testing_support::ScriptedSession;

TEST(Printtext, ACursorOffTheScreenWritesNothingAndStillMoves) {
  ScriptedSession s;
  struct Case {
    int row, col;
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
  console::PRINTTAB(10);  // comes back below the screen as well
  EXPECT_EQ(console::GETCURSOR().col, 10);
}

}  // namespace
