// Frames as bytes: what a terminal emulator makes of them is exactly the screen, under
// every terminal type; unchanged frames cost nothing, small changes little, and the
// cursor's shape follows the line editor's.

#include "console/tty/output_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdlib>
#include <string>

#include "base/cp437.h"

namespace {

using console::CursorState;
using console::kCols;
using console::kRows;
using console::ScreenCells;
using console::tty::Capabilities;
using console::tty::Look;
using console::tty::OutputWriter;
using console::tty::Renditions;

Capabilities entry(const char* term) {
  setenv("TERM", term, 1);
  std::string error;
  auto caps = console::tty::load_capabilities(1, error);
  if (!caps) throw std::runtime_error(error);
  return *caps;
}

// A terminal emulator fed the writer's bytes.
class Emulator {
 public:
  explicit Emulator(int rows = kRows, int cols = kCols) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

int colour(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
}

// Whether the emulator shows the cell as the frame has it: the glyph exactly, and the
// look (for a blank, only what a blank shows).
testing::AssertionResult shows(const Emulator& vt, const Renditions& r, const ScreenCells& cells,
                               int blink_mode, int i) {
  const VTermScreenCell c = vt.cell(i / kCols, i % kCols);
  const char32_t want = base::cp437::to_unicode(cells[i].ch);
  const char32_t got = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  const Look look = r.look_of(cells[i].attr, blink_mode);
  const bool blank = want == U' ';
  const bool same = got == want && colour(c.bg) == look.bg &&
                    (c.attrs.reverse != 0) == look.reverse &&
                    (c.attrs.underline != 0) == look.underline &&
                    (blank || (colour(c.fg) == look.fg && (c.attrs.bold != 0) == look.bold &&
                               (c.attrs.blink != 0) == look.blink));
  if (same) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "cell " << i / kCols + 1 << "," << i % kCols + 1 << ": glyph " << static_cast<int>(got)
         << " want " << static_cast<int>(want) << ", fg " << colour(c.fg) << " want " << look.fg
         << ", bg " << colour(c.bg) << " want " << look.bg;
}

class Lcg {
 public:
  int next(int n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<unsigned long long>(n));
  }

 private:
  unsigned long long state_ = 12345;
};

class WriterOn : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Terms, WriterOn,
                         testing::Values("xterm-256color", "xterm", "tmux-256color", "screen",
                                         "linux", "vt220"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// Frames of scattered changes, runs, whole rows, blink mode flips and a full repaint:
// after every one the emulator shows exactly the frame, and the cursor where it is put.
TEST_P(WriterOn, EveryFrameShowsExactlyTheScreen) {
  const Capabilities caps = entry(GetParam());
  OutputWriter writer(caps);
  const Renditions renditions(caps);
  Emulator vt;
  ScreenCells cells{};
  CursorState cursor;
  Lcg rnd;
  const unsigned char glyphs[] = {' ',  'A',  'z',  '0',  0xC9, 0xCD, 0xBA,
                                  0xB0, 0xDB, 0x82, 0x01, 0x7F, 0};
  int blink_mode = 0;
  for (int frame = 0; frame < 40; ++frame) {
    const int changes = frame == 20 ? kRows * kCols : 1 + rnd.next(60);
    for (int k = 0; k < changes; ++k) {
      const int at = frame == 20 ? k : rnd.next(kRows * kCols);
      const int run = frame == 20 ? 1 : 1 + rnd.next(12);
      const std::uint8_t attr = static_cast<std::uint8_t>(rnd.next(256));
      for (int j = 0; j < run && at + j < kRows * kCols; ++j) {
        cells[at + j] = console::Cell{glyphs[rnd.next(static_cast<int>(sizeof glyphs))], attr};
      }
    }
    if (frame % 7 == 6) blink_mode ^= 1;
    cursor.row = 1 + rnd.next(kRows);
    cursor.col = 1 + rnd.next(kCols);
    vt.feed(writer.frame(cells, cursor, blink_mode));
    for (int i = 0; i < kRows * kCols; ++i) {
      ASSERT_TRUE(shows(vt, renditions, cells, blink_mode, i)) << "frame " << frame;
    }
    EXPECT_EQ(vt.cursor().row, cursor.row - 1) << "frame " << frame;
    EXPECT_EQ(vt.cursor().col, cursor.col - 1) << "frame " << frame;
  }
}

// In a wider window the last column is not the window's: nothing wraps to the next row.
TEST_P(WriterOn, AWiderWindowShowsTheFrameInItsCorner) {
  const Capabilities caps = entry(GetParam());
  OutputWriter writer(caps);
  writer.set_size(30, 100);
  const Renditions renditions(caps);
  ScreenCells cells{};
  for (int i = 0; i < kRows * kCols; ++i)
    cells[i] = console::Cell{static_cast<std::uint8_t>('a' + i % 26), 0x1E};
  Emulator vt(30, 100);
  vt.feed(writer.frame(cells, CursorState{}, 0));
  for (int i = 0; i < kRows * kCols; ++i) ASSERT_TRUE(shows(vt, renditions, cells, 0, i));
  EXPECT_EQ(vt.cell(0, 80).chars[0], 0u) << "written past the frame";
}

TEST_P(WriterOn, AFrameAfterForgettingRedrawsWhatTheTerminalLost) {
  const Capabilities caps = entry(GetParam());
  OutputWriter writer(caps);
  const Renditions renditions(caps);
  ScreenCells cells{};
  for (int i = 0; i < kRows * kCols; ++i)
    cells[i] = console::Cell{static_cast<std::uint8_t>('a' + i % 26), 0x1E};
  Emulator first;
  first.feed(writer.frame(cells, CursorState{}, 0));
  writer.forget();
  Emulator fresh;  // the terminal was cleared behind the writer's back
  fresh.feed(writer.frame(cells, CursorState{}, 0));
  for (int i = 0; i < kRows * kCols; ++i) ASSERT_TRUE(shows(fresh, renditions, cells, 0, i));
}

struct Drawn {
  OutputWriter writer;
  ScreenCells cells{};
  CursorState cursor;
  explicit Drawn(const Capabilities& caps) : writer(caps) {
    for (auto& c : cells) c = console::Cell{' ', 0x17};
    writer.frame(cells, cursor, 0);
  }
  std::string next() { return writer.frame(cells, cursor, 0); }
};

TEST(Writer, CostsNothingForAnUnchangedFrameAndLittleForASmallChange) {
  Drawn d(entry("xterm-256color"));
  EXPECT_EQ(d.next(), "");
  // One character in the pen already set: a move and the character.
  d.cells[4 * kCols + 9] = console::Cell{'X', 0x17};
  EXPECT_EQ(d.next(), "\x1b[5;10HX\x1b[H");
  // The next two cells along: no second move, the cursor is there already.
  d.cursor = CursorState{5, 13, true, 6, 7};
  d.cells[4 * kCols + 10] = console::Cell{'Y', 0x17};
  d.cells[4 * kCols + 11] = console::Cell{'Z', 0x17};
  EXPECT_EQ(d.next(), "\x1b[5;11HYZ");
  // Two cells apart in the same pen: writing the one between is cheaper than moving.
  d.cells[4 * kCols + 13] = console::Cell{'a', 0x17};
  d.cells[4 * kCols + 15] = console::Cell{'b', 0x17};
  EXPECT_EQ(d.next(), " a b\b\b\b\b");
}

TEST(Writer, APenChangeNamesOnlyWhatChanged) {
  Drawn d(entry("xterm-256color"));
  d.cells[0] = console::Cell{'R', 0x14};  // red on blue: the foreground changes
  d.cells[1] = console::Cell{'B', 0x1C};  // bright red on blue: the foreground again
  d.cells[2] = console::Cell{'G', 0x2C};  // bright red on green: the background
  EXPECT_EQ(d.next(), "\x1b[31mR\x1b[91mB\x1b[42mG\r");
}

TEST(Writer, EightColoursShowBrightAsBoldAndUnderline) {
  Drawn d(entry("xterm"));
  d.cells[0] = console::Cell{'a', 0x9E};  // yellow (bright brown) on bright blue
  EXPECT_EQ(d.next(), "\x1b[1;4;33ma\b");
}

TEST(Writer, TheCursorTakesTheLineEditorsShapes) {
  constexpr CursorState kBlock{1, 1, true, 0, 7};
  constexpr CursorState kInsert{1, 1, true, 6, 7};
  struct Case {
    const char* term;
    CursorState from;
    CursorState to;
    std::string want;
  };
  const Case cases[] = {
      // The shape capability: a block, and the low scan lines of insert mode.
      {"xterm-256color", kInsert, kBlock, "\x1b[1 q"},
      {"xterm-256color", kBlock, kInsert, "\x1b[3 q"},
      {"tmux-256color", kInsert, {1, 1, true, 3, 7}, "\x1b[1 q"},
      // Without it, a block is the entry's very visible cursor.
      {"screen", kInsert, kBlock, "\x1b[34l"},
      {"screen", kBlock, kInsert, "\x1b[34h\x1b[?25h"},
      {"xterm-256color", kInsert, {1, 1, false, 6, 7}, "\x1b[?25l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " to first line " + std::to_string(c.to.first_line));
    Drawn d(entry(c.term));
    d.cursor = c.from;
    d.next();
    d.cursor = c.to;
    EXPECT_EQ(d.next(), c.want);
  }
}

TEST(Writer, HiddenThenShownInTheBlockShapeIsShownFirst) {
  Drawn d(entry("screen"));
  d.cursor.visible = false;
  d.next();
  d.cursor = CursorState{1, 1, true, 0, 7};
  EXPECT_EQ(d.next(), "\x1b[34h\x1b[?25h\x1b[34l");
}

TEST(Writer, SynchronisedFramesAreBracketedAndEmptyOnesStayEmpty) {
  Drawn d(entry("xterm-256color"));
  d.writer.set_synchronised(true);
  EXPECT_EQ(d.next(), "");
  d.cells[0] = console::Cell{'Q', 0x17};
  EXPECT_EQ(d.next(), "\x1b[?2026hQ\b\x1b[?2026l");
}

TEST(Writer, TheNoticeFitsTheWindowAndTheNextFrameIsWhole) {
  const Capabilities caps = entry("xterm-256color");
  OutputWriter writer(caps);
  const std::string notice = writer.notice("please enlarge the window", "keys are ignored", 10, 12);
  EXPECT_NE(notice.find("\x1b[5;1Hplease enlar"), std::string::npos) << notice;
  EXPECT_NE(notice.find("\x1b[6;1Hkeys are ign"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("please enlarge"), std::string::npos);
  ScreenCells cells{};
  Emulator vt;
  vt.feed(notice);
  vt.feed(writer.frame(cells, CursorState{}, 0));
  const Renditions renditions(caps);
  for (int i = 0; i < kRows * kCols; ++i) ASSERT_TRUE(shows(vt, renditions, cells, 0, i));
}

}  // namespace
