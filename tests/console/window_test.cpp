/*
 * Opens framed windows on a scripted screen and reads back the characters, colour attributes and
 * presented frames. A Window holds the arguments of one call; its open() passes them to OPENWINDOW
 * and stores the returned style, grow, shadow and title, so opening the same object again starts
 * from what the first call handed back. The console functions work on shared state, so a session
 * has to exist before a window is opened or text is written. Coordinates count from 1 and name the
 * interior, with the frame one cell outside it.
 */
#include "console/window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/cursor.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "support/session.h"

namespace {

using testing_support::ScriptedSession;

// The cast keeps one byte per code, so 218 is stored as 0xDA whether char is signed or not.
std::string chars(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

std::string repeat(int code, int n) { return std::string(n, static_cast<char>(code)); }

// The defaults give an interior of 3 rows by 10 columns, so the frame covers rows 9..13 and
// columns 19..30. Designated initialisers must follow the order of declaration, so moving a field
// breaks the tests that use them.
struct Window {
  int top = 10, left = 20, bottom = 12, right = 29;
  int style = 1, fg = 7, bg = 1, grow = 0, shadow = 0, title_colour = -1;
  std::string title{};
  // Opens the window and keeps what OPENWINDOW hands back for the next one.
  void open() {
    const console::FrameRequest next = console::OPENWINDOW({.top = top,
                                                            .left = left,
                                                            .bottom = bottom,
                                                            .right = right,
                                                            .style = style,
                                                            .fg = fg,
                                                            .bg = bg,
                                                            .grow = grow,
                                                            .shadow = shadow,
                                                            .title_colour = title_colour,
                                                            .title = title});
    style = next.style;
    grow = next.grow;
    shadow = next.shadow;
    title = next.title;
  }
};

TEST(OpenWindow, SingleFrameAroundInterior) {
  ScriptedSession s;
  Window w;
  w.open();
  EXPECT_EQ(s.text(9, 19, 12), chars({218}) + repeat(196, 10) + chars({191}));
  for (int r = 10; r <= 12; ++r)
    EXPECT_EQ(s.text(r, 19, 12), chars({179}) + repeat(' ', 10) + chars({179}));
  EXPECT_EQ(s.text(13, 19, 12), chars({192}) + repeat(196, 10) + chars({217}));
  // Background 1 in the high four bits and foreground 7 in the low four give 1 * 16 + 7 = 0x17,
  // for the frame's sides as well as the interior.
  for (int c = 19; c <= 30; ++c) EXPECT_EQ(s.attr(11, c), 0x17);
  EXPECT_EQ(s.text(11, 18, 1), " ");
  EXPECT_EQ(s.attr(11, 18), 0x07);
  EXPECT_FALSE(console::cursor().visible);
}

TEST(OpenWindow, StylesAndInvalidStyleFallsBackToBlank) {
  // stored is the style the call hands back: 7 and -1 both come back as 0, the blank frame.
  struct Case {
    int style;
    std::string top, side, bottom;
    int stored;
  };
  const Case cases[] = {
      {0, "   ", " ", "   ", 0},
      {2, chars({201, 205, 187}), chars({186}), chars({200, 205, 188}), 2},
      {3, chars({214, 196, 183}), chars({186}), chars({211, 196, 189}), 3},
      {4, chars({213, 205, 184}), chars({179}), chars({212, 205, 190}), 4},
      {7, "   ", " ", "   ", 0},
      {-1, "   ", " ", "   ", 0},
  };
  for (const Case& c : cases) {
    ScriptedSession s;
    // Fills rows 1..3 with x, so a blank frame passes only if its spaces are really written over
    // them.
    console::SCRWRITE(std::string(80 * 3, 'x'), 1, 1, 0x07);
    Window w{.top = 2, .left = 2, .bottom = 2, .right = 2, .style = c.style};
    w.open();
    EXPECT_EQ(s.text(1, 1, 3), c.top) << c.style;
    EXPECT_EQ(s.text(2, 1, 3), c.side + " " + c.side) << c.style;
    EXPECT_EQ(s.text(3, 1, 3), c.bottom) << c.style;
    EXPECT_EQ(s.attr(1, 1), 0x17) << c.style;
    EXPECT_EQ(w.style, c.stored);
  }
}

TEST(OpenWindow, TitleInBracketsAndOwnColour) {
  ScriptedSession s;
  Window w{.title = "AB"};
  w.open();
  // The title starts right after the corner; with its brackets it takes 4 of the 10 cells and
  // leaves 6 of the line.
  EXPECT_EQ(s.text(9, 19, 12), chars({218}) + "[AB]" + repeat(196, 6) + chars({191}));
  EXPECT_EQ(s.attr(9, 21), 0x17);

  Window coloured{.title_colour = 14, .title = "AB"};
  coloured.open();
  EXPECT_EQ(s.attr(9, 20), 0x17);  // brackets keep the frame colour
  // A title colour of 14 replaces the foreground alone: 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(s.attr(9, 21), 0x1E);
  EXPECT_EQ(s.attr(9, 22), 0x1E);
  EXPECT_EQ(s.attr(9, 23), 0x17);

  Window attribute{.title_colour = 0x4F, .title = "AB"};
  attribute.open();
  // 0x4F is taken as a whole attribute, so the title's background is 4 and no longer the window's
  // 1.
  EXPECT_EQ(s.attr(9, 21), 0x4F);
}

TEST(OpenWindow, LongestTitleThatFits) {
  // Interior width 10: a title of 7 is shown, one of 8 is not.
  ScriptedSession s;
  Window fits{.title = "1234567"};
  fits.open();
  EXPECT_EQ(s.text(9, 19, 12), chars({218}) + "[1234567]" + repeat(196, 1) + chars({191}));
  // With brackets this title would need exactly 10 cells and is still left out. It opens over the
  // same cells, so the plain line also shows that the earlier title was overwritten.
  Window too_long{.title = "12345678"};
  too_long.open();
  EXPECT_EQ(s.text(9, 19, 12), chars({218}) + repeat(196, 10) + chars({191}));
}

TEST(OpenWindow, ResetsCallersOneShotSettings) {
  ScriptedSession s;
  Window w{.grow = -1, .shadow = -2, .title = "T"};
  w.open();
  // Grow, shadow and title hold for one window, while the style is carried on to the next.
  EXPECT_EQ(w.grow, 0);
  EXPECT_EQ(w.shadow, 0);
  EXPECT_TRUE(w.title.empty());
  EXPECT_EQ(w.style, 1);
}

TEST(OpenWindow, LowerLeftShadows) {
  // Interior rows 10..12, columns 20..29: shadow columns 17..18 on rows 10..13 and
  // row 14 from column 17 to 28.
  auto in_shadow = [](int r, int c) {
    // This is the frame's own rectangle moved 2 columns left and 1 row down, less the part the
    // window covers: columns 19..30 become 17..28, rows 9..13 become 10..14.
    return ((c == 17 || c == 18) && r >= 10 && r <= 13) || (r == 14 && c >= 17 && c <= 28);
  };
  for (int shadow : {-1, -2, 5}) {
    ScriptedSession s;
    console::SCRWRITE(std::string(80 * 25, 'x'), 1, 1, 0x4E);
    Window w{.shadow = shadow};
    w.open();
    for (int r = 8; r <= 15; ++r) {
      for (int c = 15; c <= 32; ++c) {
        if (in_shadow(r, c)) {
          // The negative values recolour what lies below and keep its x; a positive one is itself
          // the attribute and also replaces the character.
          EXPECT_EQ(s.attr(r, c), shadow == -1   ? 0x00
                                  : shadow == -2 ? 0x08
                                                 : 0x05)
              << r << "," << c;
          EXPECT_EQ(s.text(r, c, 1), shadow > 0 ? repeat(176, 1) : "x") << r << "," << c;
        } else if (r < 9 || r > 13 || c < 19 || c > 30) {
          // Cells beyond both window and shadow must keep the fill, which exposes a stray write.
          EXPECT_EQ(s.attr(r, c), 0x4E) << shadow << ": " << r << "," << c;
        }
      }
    }
  }
}

TEST(OpenWindow, LowerRightShadow) {
  ScriptedSession s;
  console::SCRWRITE(std::string(80 * 25, 'x'), 1, 1, 0x4E);
  Window w{.shadow = -3};
  w.open();
  for (int r = 10; r <= 14; ++r) EXPECT_EQ(s.attr(r, 31), 0x08) << r;
  for (int r = 10; r <= 14; ++r) EXPECT_EQ(s.attr(r, 32), 0x08) << r;
  for (int c = 21; c <= 32; ++c) EXPECT_EQ(s.attr(14, c), 0x08) << c;
  // Three cells just past the shadow's ends: above its first row, left of its bottom row and right
  // of its columns.
  EXPECT_EQ(s.attr(9, 31), 0x4E);
  EXPECT_EQ(s.attr(14, 20), 0x4E);
  EXPECT_EQ(s.attr(10, 33), 0x4E);
  EXPECT_EQ(s.text(14, 25, 1), "x");
}

TEST(OpenWindow, ClipsFrameAndShadowAtScreenEdges) {
  ScriptedSession s;
  console::SCRWRITE(std::string(80 * 25, 'x'), 1, 1, 0x4E);
  // Frame on row 1 and column 1; the shadow would fall into columns -1..0.
  Window top_left{.top = 2, .left = 2, .bottom = 3, .right = 78, .shadow = 5};
  top_left.open();
  EXPECT_EQ(s.text(1, 1, 1), chars({218}));
  EXPECT_EQ(s.text(1, 80, 1), "x");  // nothing ran on from row 2's left edge
  EXPECT_EQ(s.text(3, 79, 2), chars({179}) + "x");
  EXPECT_EQ(s.text(5, 1, 3), repeat(176, 3));  // the shadow row starts clipped
  // Frame on row 25 and one column past the screen; a right shadow would reach
  // columns 82..83 and row 26.
  ScriptedSession s2;
  console::SCRWRITE(std::string(80 * 25, 'x'), 1, 1, 0x4E);
  Window bottom_right{.top = 23, .left = 71, .bottom = 24, .right = 80, .shadow = -3};
  bottom_right.open();
  EXPECT_EQ(s2.text(22, 70, 11), chars({218}) + repeat(196, 10));
  EXPECT_EQ(s2.text(25, 70, 11), chars({192}) + repeat(196, 10));
  // If cells ran on past column 80, column 81 of row 22 would land in column 1 of row 23, so the
  // left edge of the following rows is checked.
  for (int r = 23; r <= 25; ++r) {
    EXPECT_EQ(s2.text(r, 1, 2), "xx") << r;
    EXPECT_EQ(s2.attr(r, 1), 0x4E) << r;
  }
}

TEST(OpenWindow, GrowingEndsWithTheFullWindow) {
  Window at_once{
      .top = 5, .left = 10, .bottom = 9, .right = 49, .style = 2, .shadow = -2, .title = "Grow"};
  ScriptedSession s;
  at_once.open();
  // A copy by value, so it still holds this screen once the sessions below draw theirs.
  const console::ScreenCells expected = console::screen();

  for (int grow : {-1, 1}) {
    ScriptedSession g;
    Window w{.top = 5,
             .left = 10,
             .bottom = 9,
             .right = 49,
             .style = 2,
             .grow = grow,
             .shadow = -2,
             .title = "Grow"};
    w.open();
    EXPECT_EQ(console::screen(), expected) << grow;
    // A pause shows each step: 40 columns take 7 steps at 3 a side, 5 rows only 3.
    EXPECT_EQ(g.term().presents(), grow > 0 ? 7 : 0) << grow;
    EXPECT_EQ(w.grow, 0);
  }
}

// Keeps every presented screen, so a test can look at each step of the animation.
class FilmTerminal final : public console::Terminal {
 public:
  // Stores a copy of the cells, since the screen goes on changing between steps.
  void present(const console::ScreenCells& cells, const console::CursorState&, int) override {
    frames.push_back(cells);
  }
  std::optional<console::InputEvent> next_event(int) override { return std::nullopt; }
  void bell() override {}
  bool has_mouse() const override { return false; }
  std::vector<console::ScreenCells> frames;
};

TEST(OpenWindow, GrowingStepsOutFromTheCentre) {
  // Interior rows 5..9, columns 10..49: the start rectangle (row 7, columns 30..29) is
  // inverted by one column; each step adds 3 columns and 1 row a side.
  ScriptedSession s;
  FilmTerminal film;
  console::attach_terminal(&film);
  Window w{.top = 5, .left = 10, .bottom = 9, .right = 49, .style = 1, .grow = 2};
  w.open();
  // film is destroyed before s, so the session's own terminal is attached again first.
  console::attach_terminal(&s.term());
  // Has to stop the test on a mismatch, because the checks below index up to frame 6.
  ASSERT_EQ(film.frames.size(), 7u);
  auto at = [&](std::size_t frame, int r, int c) {
    // Turns a position counted from 1 into an index into rows of 80: row 5, column 26 is 4 * 80 +
    // 25 = 345.
    return static_cast<int>(film.frames[frame][(r - 1) * 80 + c - 1].ch);
  };
  // Step 1: interior rows 6..8, columns 27..32.
  EXPECT_EQ(at(0, 5, 26), 218);
  EXPECT_EQ(at(0, 5, 33), 191);
  EXPECT_EQ(at(0, 9, 26), 192);
  EXPECT_EQ(at(0, 4, 26), ' ');
  EXPECT_EQ(at(0, 5, 25), ' ');
  // Step 2: full height, columns 24..35.
  EXPECT_EQ(at(1, 4, 23), 218);
  EXPECT_EQ(at(1, 10, 36), 217);
  // Step 6 reaches column 12; step 7 is clamped to the full width.
  EXPECT_EQ(at(5, 4, 11), 218);
  EXPECT_EQ(at(6, 4, 9), 218);
  EXPECT_EQ(at(6, 10, 50), 217);
}

}  // namespace
