// The fewest bytes from one shown screen to the next, under the model of frame_cost.h.
#include "frame_cost.h"

#include <algorithm>
#include <string>

namespace bench {
namespace {

using e2e::ScreenCell;

std::size_t digits(int n) { return std::to_string(n).size(); }

// A parameter of CSI sequences that defaults to 1 is left out when it is 1.
std::size_t count_param(int n) { return n == 1 ? 0 : digits(n); }

std::size_t utf8_bytes(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

bool looks_same(const ScreenCell& a, const ScreenCell& b) {
  if (a.glyph != b.glyph || a.bg != b.bg || a.blink != b.blink || a.reverse != b.reverse)
    return false;
  // A blank shows no foreground.
  return a.glyph == U' ' || (a.fg == b.fg && a.bold == b.bold);
}

// The SGR parameter text that sets a colour (PC number, -1 the default).
std::size_t colour_param(int pc, bool background) {
  if (pc < 0) return 2;       // 39 / 49
  if (pc < 8) return 2;       // 3x / 4x
  return background ? 3 : 2;  // 10x / 9x
}

// Bytes of the SGR sequence that takes the pen to the cell's colours; 0 when it has them.
std::size_t sgr_bytes(const ScreenCell& pen, const ScreenCell& want) {
  auto params = [&](const ScreenCell& from, bool from_reset) {
    std::size_t len = 0;
    int count = from_reset ? 1 : 0;  // the "0" of a reset
    if (from_reset) len += 1;
    auto add = [&](std::size_t n) {
      len += n;
      ++count;
    };
    if (from.fg != want.fg) add(colour_param(want.fg, false));
    if (from.bg != want.bg) add(colour_param(want.bg, true));
    if (from.blink != want.blink) add(want.blink ? 1 : 2);
    if (from.bold != want.bold) add(want.bold ? 1 : 2);
    if (from.reverse != want.reverse) add(want.reverse ? 1 : 2);
    if (count == 0) return std::size_t{0};
    return 3 + len + static_cast<std::size_t>(count - 1);  // ESC [ params m
  };
  std::size_t direct = params(pen, false);
  if (direct == 0) return 0;
  ScreenCell reset;
  reset.fg = -1;
  reset.bg = -1;
  return std::min(direct, params(reset, true));
}

// Horizontal move within a row.
std::size_t horizontal(int from, int to) {
  if (from == to) return 0;
  std::size_t best = 3 + count_param(to);                            // CHA
  if (to > from) best = std::min(best, 3 + count_param(to - from));  // CUF
  if (to < from) {
    best = std::min(best, 3 + count_param(from - to));           // CUB
    best = std::min(best, static_cast<std::size_t>(from - to));  // BS each
  }
  if (to == 1) best = std::min<std::size_t>(best, 1);              // CR
  if (to > 1) best = std::min(best, 1 + 3 + count_param(to - 1));  // CR then CUF
  return best;
}

// Vertical move keeping the column.
std::size_t vertical(int from, int to) {
  if (from == to) return 0;
  std::size_t best = 3 + count_param(to);  // VPA
  if (to > from) {
    best = std::min(best, 3 + count_param(to - from));           // CUD
    best = std::min(best, static_cast<std::size_t>(to - from));  // LF each
  } else {
    best = std::min(best, 3 + count_param(from - to));  // CUU
  }
  return best;
}

// Where the cursor is and what the pen holds while the update is written.
struct Pos {
  int row;
  int col;  // cols + 1 after writing the last column: the next character wraps
};

}  // namespace

std::size_t move_bytes(int from_row, int from_col, int to_row, int to_col) {
  if (from_row == to_row && from_col == to_col) return 0;
  std::size_t cup = 3 + count_param(to_row) + (to_col == 1 ? 0 : 1 + digits(to_col));
  if (to_row == 1 && to_col == 1) cup = 3;
  return std::min(cup, vertical(from_row, to_row) + horizontal(from_col, to_col));
}

Shown snapshot(const e2e::PtyScreen& pty, int rows, int cols) {
  Shown s;
  s.rows = rows;
  s.cols = cols;
  s.cells.reserve(static_cast<std::size_t>(rows * cols));
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) s.cells.push_back(pty.cell(r, c));
  s.cursor = pty.cursor();
  s.pen = pty.pen();
  return s;
}

FrameCost minimum_update(const Shown& before, const Shown& after) {
  FrameCost cost;
  Pos at{before.cursor.row, before.cursor.col};
  ScreenCell pen = before.pen;
  for (int r = 1; r <= after.rows; ++r) {
    bool row_changed = false;
    for (int c = 1; c <= after.cols; ++c) {
      const ScreenCell& want = after.at(r, c);
      if (looks_same(before.at(r, c), want)) continue;
      ++cost.changed_cells;
      row_changed = true;
      const bool wraps_here = at.col > after.cols && at.row + 1 == r && c == 1;
      if (!(at.row == r && at.col == c) && !wraps_here) {
        // Move there, or write the unchanged cells in between when that is cheaper.
        const int from_col = std::min(at.col, after.cols);
        std::size_t by_move = move_bytes(at.row, from_col, r, c) + sgr_bytes(pen, want);
        std::size_t by_writing = static_cast<std::size_t>(-1);
        std::size_t gap_text = 0;
        std::size_t gap_colours = 0;
        if (at.row == r && at.col < c) {
          ScreenCell gap_pen = pen;
          for (int g = at.col; g < c; ++g) {
            const ScreenCell& keep = after.at(r, g);
            gap_colours += sgr_bytes(gap_pen, keep);
            gap_pen = keep;
            gap_text += utf8_bytes(keep.glyph);
          }
          gap_colours += sgr_bytes(gap_pen, want);
          by_writing = gap_text + gap_colours;
        }
        if (by_writing < by_move) {
          cost.text += gap_text;
          cost.colours += gap_colours;
        } else {
          cost.moves += move_bytes(at.row, from_col, r, c);
          cost.colours += sgr_bytes(pen, want);
        }
      } else {
        cost.colours += sgr_bytes(pen, want);
      }
      pen = want;
      cost.text += utf8_bytes(want.glyph);
      at = Pos{r, c + 1};
    }
    if (row_changed) ++cost.changed_rows;
  }
  if (after.cursor.visible) {
    cost.cursor += move_bytes(at.row, std::min(at.col, after.cols), after.cursor.row,
                              after.cursor.col);
  }
  if (after.cursor.visible != before.cursor.visible) cost.cursor += 6;  // ESC [ ? 25 h / l
  return cost;
}

FrameCost minimum_full_paint(const Shown& after) {
  Shown cleared;
  cleared.rows = after.rows;
  cleared.cols = after.cols;
  cleared.cells.assign(after.cells.size(), ScreenCell{});
  cleared.cursor = {1, 1, after.cursor.visible};
  cleared.pen.fg = -1;
  cleared.pen.bg = -1;
  FrameCost cost = minimum_update(cleared, after);
  cost.moves += 7;  // ESC [ H ESC [ 2 J: home and clear first
  return cost;
}

}  // namespace bench
