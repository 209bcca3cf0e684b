// Frames as bytes: what a terminal emulator makes of them is exactly the screen, under
// every terminal type; unchanged frames cost nothing, small changes little, and the
// cursor's shape follows the line editor's.

#include "console/tty/output_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cctype>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "erase_colours.h"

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

// A terminal emulator fed the writer's bytes. Without background-colour erase (`bce`
// false, as tmux and screen declare) the cells that erasing, scrolling and inserting or
// deleting lines blank take the default colours, whatever the pen.
class Emulator {
 public:
  explicit Emulator(bool bce, int rows = kRows, int cols = kCols)
      : vt_(vterm_new(rows, cols)), erase_(bce) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) {
    erase_.feed(vt_, bytes);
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
  e2e::EraseColours erase_;
};

int colour(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
}

// Whether the emulator shows the cell as the frame has it: the glyph exactly, and the
// look (for a blank, only what a blank shows: its foreground and bold are unseen, its
// blink is a bright background on the Linux console).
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
                    (c.attrs.blink != 0) == look.blink &&
                    (blank || (colour(c.fg) == look.fg && (c.attrs.bold != 0) == look.bold));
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
                                         "screen-256color", "linux", "vt220"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// A block of rows moved up (by > 0) or down within the frame, as a list scrolls, the
// rows it exposes filled anew in one attribute.
void scroll_rows(ScreenCells& cells, int top, int bottom, int by, std::uint8_t attr, Lcg& rnd) {
  const auto row_at = [&](int row) { return cells.begin() + row * kCols; };
  const int n = std::abs(by);
  if (by > 0) {
    std::copy(row_at(top + n), row_at(bottom + 1), row_at(top));
  } else {
    std::copy_backward(row_at(top), row_at(bottom + 1 - n), row_at(bottom + 1));
  }
  const int exposed = by > 0 ? bottom - n + 1 : top;
  for (int i = exposed * kCols; i < (exposed + n) * kCols; ++i) {
    cells[i] = console::Cell{static_cast<std::uint8_t>(rnd.next(3) == 0 ? ' ' : 'a' + i % 26),
                             attr};
  }
}

// Frames of scattered changes, runs, whole rows, blocks of rows scrolled, areas
// cleared, blink mode flips and a full repaint: after every one the emulator shows
// exactly the frame, and the cursor where it is put.
TEST_P(WriterOn, EveryFrameShowsExactlyTheScreen) {
  const Capabilities caps = entry(GetParam());
  OutputWriter writer(caps);
  const Renditions renditions(caps);
  Emulator vt(caps.bce);
  ScreenCells cells{};
  CursorState cursor;
  Lcg rnd;
  const unsigned char glyphs[] = {' ',  'A',  'z',  '0',  0xC9, 0xCD, 0xBA,
                                  0xB0, 0xDB, 0x82, 0x01, 0x7F, 0};
  int blink_mode = 0;
  for (int frame = 0; frame < 80; ++frame) {
    // Frames that scroll change few other cells, as a list scrolled by a key does.
    const bool scrolls = frame % 3 == 1;
    const int changes = frame == 20 ? kRows * kCols : 1 + rnd.next(scrolls ? 3 : 60);
    for (int k = 0; k < changes; ++k) {
      const int at = frame == 20 ? k : rnd.next(kRows * kCols);
      const int run = frame == 20 ? 1 : 1 + rnd.next(12);
      const std::uint8_t attr = static_cast<std::uint8_t>(rnd.next(256));
      for (int j = 0; j < run && at + j < kRows * kCols; ++j) {
        cells[at + j] = console::Cell{glyphs[rnd.next(static_cast<int>(sizeof glyphs))], attr};
      }
    }
    const auto attr = static_cast<std::uint8_t>(rnd.next(256));
    if (scrolls) {
      const int top = rnd.next(kRows - 2);
      const int bottom = top + 1 + rnd.next(kRows - top - 1);
      const int by = (1 + rnd.next(std::min(3, bottom - top))) * (rnd.next(2) == 0 ? 1 : -1);
      scroll_rows(cells, top, bottom, by, attr, rnd);
    }
    if (frame % 5 == 3) {
      // An area cleared in one colour: some rows from a column on, or all of the rest.
      const int from = rnd.next(kRows * kCols);
      const int to = rnd.next(2) == 0 ? kRows * kCols : from + rnd.next(4 * kCols);
      const auto bg = static_cast<std::uint8_t>(attr & 0x70);
      for (int i = from; i < std::min(to, kRows * kCols); ++i) cells[i] = console::Cell{' ', bg};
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
  Emulator vt(caps.bce, 30, 100);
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
  Emulator first(caps.bce);
  first.feed(writer.frame(cells, CursorState{}, 0));
  writer.forget();
  Emulator fresh(caps.bce);  // the terminal was cleared behind the writer's back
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

// A framed list of 16 rows on a blue screen, as the tag browser shows it, starting at
// entry `first`, with the highlighted entry in reverse colours, and a status line.
ScreenCells browser(int first, int highlighted) {
  ScreenCells cells{};
  for (auto& c : cells) c = console::Cell{' ', 0x17};
  const std::string title = " KESTREL V1.4 ";
  for (std::size_t k = 0; k < title.size(); ++k) {
    cells[k] = console::Cell{static_cast<std::uint8_t>(title[k]), 0x70};
    cells[23 * kCols + 2 + k] = console::Cell{static_cast<std::uint8_t>(title[k]), 0x1E};
  }
  for (int row = 4; row < 20; ++row) {
    const int entry = first + row - 4;
    const std::string text = "A:PLAYER " + std::to_string(entry * 7919 % 10007) + ", NAME " +
                             std::to_string(entry) + "  :MINORS :CARDINALS :10";
    const auto attr = static_cast<std::uint8_t>(entry == highlighted ? 0x71 : 0x1F);
    cells[row * kCols + 11] = console::Cell{0xBA, 0x1F};
    cells[row * kCols + 66] = console::Cell{0xBA, 0x1F};
    for (int col = 12; col < 66; ++col) {
      const std::size_t k = static_cast<std::size_t>(col - 12);
      cells[row * kCols + col] = console::Cell{
          static_cast<std::uint8_t>(k < text.size() ? text[k] : ' '), attr};
    }
  }
  return cells;
}

// Whether the bytes erase: to the end of the line or screen, or characters.
bool erases(const std::string& bytes) {
  static const std::regex kErase("\x1b\\[[0-9]*[JKX]");
  return std::regex_search(bytes, kErase);
}

// The changes that the terminal's own scrolling and erasing make cheap, under each
// terminal type: the frame after is shown exactly, costs at most so many bytes, and is
// erased into only where erased cells take the pen's colour.
TEST(Writer, ScrollsAndErasesWhereTheEntryAllows) {
  struct Change {
    const char* what;
    ScreenCells before;
    ScreenCells after;
    std::size_t most_with_bce;
    std::size_t most_without;
  };
  ScreenCells cleared = browser(1, 1);
  for (int i = 4 * kCols; i < 22 * kCols; ++i) cleared[i] = console::Cell{' ', 0x17};
  const Change changes[] = {
      // Down at the bottom of the list: one row exposed, the highlight moved down.
      {"scrolled up", browser(1, 16), browser(2, 17), 120, 150},
      {"scrolled down", browser(2, 2), browser(1, 1), 120, 150},
      // An area cleared between job steps: an erase per row, or blanks written.
      {"area cleared", browser(1, 1), cleared, 80, 1000},
  };
  for (const char* term : {"xterm-256color", "linux", "tmux-256color", "screen-256color"}) {
    const Capabilities caps = entry(term);
    const Renditions renditions(caps);
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(term) + ": " + c.what);
      OutputWriter writer(caps);
      Emulator vt(caps.bce);
      vt.feed(writer.frame(c.before, CursorState{}, 0));
      const std::string bytes = writer.frame(c.after, CursorState{}, 0);
      vt.feed(bytes);
      for (int i = 0; i < kRows * kCols; ++i) ASSERT_TRUE(shows(vt, renditions, c.after, 0, i));
      EXPECT_LE(bytes.size(), caps.bce ? c.most_with_bce : c.most_without);
      if (!caps.bce) {
        EXPECT_FALSE(erases(bytes));
      }
    }
  }
}

// Bytes of one frame after another, replayed through the emulator with and without
// background-colour erase as the entry declares: the screen after must be exact.
std::string replayed(const char* term, const ScreenCells& before, const ScreenCells& after) {
  const Capabilities caps = entry(term);
  const Renditions renditions(caps);
  OutputWriter writer(caps);
  Emulator vt(caps.bce);
  vt.feed(writer.frame(before, CursorState{}, 0));
  const std::string bytes = writer.frame(after, CursorState{}, 0);
  vt.feed(bytes);
  for (int i = 0; i < kRows * kCols; ++i) {
    EXPECT_TRUE(shows(vt, renditions, after, 0, i)) << term;
  }
  return bytes;
}

constexpr const char* kFourTerms[] = {"xterm-256color", "linux", "tmux-256color",
                                      "screen-256color"};

// Giving the scroll region back homes the cursor: where the rows a scroll exposes are
// written whole (no erasing), they are reached by a row move alone.
TEST(Writer, AfterAScrollRegionTheCursorIsAtHome) {
  for (const char* term : {"tmux-256color", "screen-256color"}) {
    const std::string bytes = replayed(term, browser(1, 16), browser(2, 17));
    EXPECT_TRUE(std::regex_search(bytes, std::regex("\x1b\\[r\x1b\\[[0-9]+d"))) << term;
  }
}

// A box drawn over the screen, as a message box opens: edges and a blank inside in
// its colour, a line of text in the middle.
ScreenCells boxed(int top, int left, int width) {
  ScreenCells cells = browser(1, 1);
  for (int row = top; row < top + 5; ++row) {
    for (int col = left; col < left + width; ++col) {
      const bool edge = row == top || row == top + 4 || col == left || col == left + width - 1;
      cells[row * kCols + col] = console::Cell{static_cast<std::uint8_t>(edge ? 0xCD : ' '), 0x4F};
    }
  }
  const std::string text = "CAN ONLY CHANGE 0 TO 70";
  for (std::size_t k = 0; k < text.size(); ++k) {
    cells[(top + 2) * kCols + left + 1 + static_cast<int>(k)] = console::Cell{
        static_cast<std::uint8_t>(text[k]), 0x4F};
  }
  return cells;
}

// A row entered from the right, as the row above leaves the cursor, is begun at its
// right edge and comes round to its start where the blanks inside are erased: no move
// back first. At the right margin and on the last row too the screen is exact.
TEST(Writer, ARowIsBegunWhereTheCursorEntersIt) {
  struct Case {
    const char* what;
    ScreenCells box;
    bool begun_at_the_right;
  };
  const Case cases[] = {
      {"a box in the middle", boxed(15, 21, 33), true},
      {"a box at the right margin on the last rows", boxed(20, 47, 33), false},
  };
  const std::string edge(base::cp437::to_utf8(0xCD));
  for (const Case& c : cases) {
    for (const char* term : kFourTerms) {
      SCOPED_TRACE(std::string(term) + ": " + c.what);
      const std::string bytes = replayed(term, browser(1, 1), c.box);
      if (c.begun_at_the_right && entry(term).bce) {
        EXPECT_NE(bytes.find("\n\b" + edge), std::string::npos);
      }
    }
  }
}

// The cells that the pen shows as it is go first: a highlight moved down the list in
// the pen the last frame left costs one pen change, not two.
TEST(Writer, CellsInThePenAsItIsGoFirst) {
  static const std::regex kPenChange("\x1b\\[[0-9;]*m");
  for (const char* term : kFourTerms) {
    const Capabilities caps = entry(term);
    const Renditions renditions(caps);
    OutputWriter writer(caps);
    Emulator vt(caps.bce);
    std::string bytes;
    for (int highlighted : {3, 4, 5}) {
      const ScreenCells cells = browser(1, highlighted);
      bytes = writer.frame(cells, CursorState{}, 0);
      vt.feed(bytes);
      for (int i = 0; i < kRows * kCols; ++i) {
        ASSERT_TRUE(shows(vt, renditions, cells, 0, i)) << term;
      }
    }
    const auto changes = std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), kPenChange),
                                       std::sregex_iterator());
    EXPECT_EQ(changes, 1) << term << ": " << bytes;
  }
}

// The first frame clears the screen in the colour most of its blanks have, where
// erased cells take it, and writes only the rest.
TEST(Writer, TheFirstFrameIsClearedInTheCommonestColour) {
  ScreenCells cells{};
  for (auto& c : cells) c = console::Cell{' ', 0x17};
  cells[0] = console::Cell{'K', 0x17};
  OutputWriter writer(entry("xterm-256color"));
  EXPECT_EQ(writer.frame(cells, CursorState{}, 0),
            "\x1b[0;37;44m\x1b[H\x1b[2JK\x1b[?12l\x1b[?25h\x1b[3 q\b");
}

TEST(Writer, CostsNothingForAnUnchangedFrameAndLittleForASmallChange) {
  Drawn d(entry("xterm-256color"));
  EXPECT_EQ(d.next(), "");
  // One character in the pen already set: a move (down, a tab and over a blank) and
  // the character.
  d.cells[4 * kCols + 9] = console::Cell{'X', 0x17};
  EXPECT_EQ(d.next(), "\x1b[5d\t X\x1b[H");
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

// Tab stops also take the cursor to a column just before one (past it and a step back),
// and from the row's start when that is shorter than moving back.
TEST(Writer, TabStopsAreUsedPastTheColumnAndFromTheRowsStart) {
  Drawn d(entry("xterm-256color"));
  d.cells[4 * kCols + 60] = console::Cell{'A', 0x17};
  d.cells[5 * kCols + 15] = console::Cell{'B', 0x17};
  d.cells[5 * kCols + 39] = console::Cell{'C', 0x17};
  EXPECT_EQ(d.next(), "\x1b[5;61HA\n\r\t\t\bB\t\t\t\bC\x1b[H");
}

// A blank run erased after blanks alike at the row's start may begin there, where a
// carriage return is shorter than a move back.
TEST(Writer, AnEraseMayBeginAtTheRowsStart) {
  Drawn d(entry("xterm-256color"));
  d.cursor = CursorState{6, 31, true, 6, 7};
  const std::string text = "ABCDEFGH";
  for (std::size_t k = 0; k < text.size(); ++k) {
    d.cells[5 * kCols + 10 + static_cast<int>(k)] = console::Cell{
        static_cast<std::uint8_t>(text[k]), 0x17};
  }
  d.next();
  for (int col = 10; col < 18; ++col) d.cells[5 * kCols + col] = console::Cell{' ', 0x17};
  EXPECT_EQ(d.next(), "\r\x1b[K\x1b[31G");
}

TEST(Writer, APenChangeNamesOnlyWhatChanged) {
  Drawn d(entry("xterm-256color"));
  d.cells[0] = console::Cell{'R', 0x14};  // red on blue: the foreground changes
  d.cells[1] = console::Cell{'B', 0x1C};  // bright red on blue: the foreground again
  d.cells[2] = console::Cell{'G', 0x2C};  // bright red on green: the background
  EXPECT_EQ(d.next(), "\x1b[31mR\x1b[91mB\x1b[42mG\r");
}

// A blank shows no foreground, so the pen keeps the one it has where naming less is
// shorter; and cells of one colour go out together where the moves between them cost
// less than changing the pen back and forth.
TEST(Writer, PenChangesAreFewWhereBlanksAndOrderAllow) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, console::Cell>> cells;
    std::string bytes;
  };
  const Case cases[] = {
      {"a blank in black on green after red on blue: only the background changes",
       {{0, {'R', 0x14}}, {1, {' ', 0x20}}},
       "\x1b[31mR\x1b[42m \r"},
      {"red, green, red, green along a row: the reds first, then the greens",
       {{0, {'a', 0x14}}, {1, {'b', 0x12}}, {2, {'c', 0x14}}, {3, {'d', 0x12}}},
       "\x1b[31ma c\b\b\x1b[32mb\x1b[Cd\r"},
  };
  for (const Case& c : cases) {
    Drawn d(entry("xterm-256color"));
    for (const auto& [at, cell] : c.cells) d.cells[at] = cell;
    EXPECT_EQ(d.next(), c.bytes) << c.what;
  }
}

// Painting may start below the cursor's row and come round to it, so that the cursor
// is already where it is shown.
TEST(Writer, PaintingEndsWhereTheCursorIsShown) {
  Drawn d(entry("xterm-256color"));
  d.cursor = CursorState{1, 1, true, 6, 7};
  d.next();
  d.cursor = CursorState{3, 2, true, 6, 7};
  d.cells[2 * kCols] = console::Cell{'A', 0x17};
  d.cells[20 * kCols] = console::Cell{'B', 0x17};
  // Row 21 first, then back up to row 3, and the cursor is after the A.
  EXPECT_EQ(d.next(), "\x1b[21dB\x1b[3d\bA");
}

// The Linux console shows a bright background as blink: a blank that gains one is a
// change to draw.
TEST(Writer, ABlankOnABrightBackgroundIsDrawnOnTheLinuxConsole) {
  Drawn d(entry("linux"));
  d.cells[0] = console::Cell{' ', 0x17};
  d.next();
  d.cells[0] = console::Cell{' ', 0x97};  // white on bright blue
  EXPECT_NE(d.next(), "");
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
  Emulator vt(caps.bce);
  vt.feed(notice);
  vt.feed(writer.frame(cells, CursorState{}, 0));
  const Renditions renditions(caps);
  for (int i = 0; i < kRows * kCols; ++i) ASSERT_TRUE(shows(vt, renditions, cells, 0, i));
}

}  // namespace
