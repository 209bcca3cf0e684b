// The screen array and the services that work on it directly.

#include "console/screen.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "console/terminal.h"

namespace console {
namespace {

// Keeps the text screen in one global cell array that the services here change in place. The
// services that write cells also report the change through mark_dirty, while screen() and
// cell_at() hand out references and mark nothing. Only the fade and the retrace wait call present
// themselves, because their effect has to be seen while they run. Rectangle services skip cells
// off the screen instead of failing.
ScreenCells g_cells{};
int g_blink_mode = 0;

// Row 1 column 1 gives 0, row 2 column 1 gives 80, row 25 column 80 gives 1999. Nothing is checked
// here.
int offset_of(int row, int col) { return (row - 1) * kCols + (col - 1); }

bool inside(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }

// Calls fn(cell) for every cell of the rectangle that lies on the screen.
template <typename Fn>
void for_each_cell(int top, int left, int bottom, int right, Fn fn) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (inside(r, c)) fn(g_cells[offset_of(r, c)]);
    }
  }
}

}  // namespace

ScreenCells& screen() { return g_cells; }

Cell& cell_at(int row, int col) { return g_cells[offset_of(row, col)]; }

void SCRWRITE(std::string_view text, int row, int col, int attr) {
  if (text.empty()) return;
  const int start = offset_of(row, col);
  int at = start;
  for (char ch : text) {
    // Tested for each character, so text that starts before the array or runs past it loses only
    // the part outside.
    if (at >= 0 && at < kRows * kCols) {
      g_cells[at] = Cell{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr)};
    }
    ++at;
  }
  // The end is exclusive: five characters at row 25 column 78 start at 1997, would end at 2002,
  // and mark 1997 to 2000.
  const int first = std::clamp(start, 0, kRows * kCols);
  mark_dirty(first, std::clamp(at, first, kRows * kCols));
}

// Foreground bit 4 (blink) moves to bit 7: fg 20 on bg 1 gives 16 | 128 | 4 = 0x94.
int MAKEATTR(int fg, int bg) { return ((bg & 15) * 16 | (fg & 16) * 8 | (fg & 15)) & 0xFF; }

Colours SPLITATTR(int attr) {
  Colours c{attr & 15, (attr & 0xFF) / 16};
  // 0x94 splits into 4 on 9; with blinking on it becomes 20 on 1 again.
  if (g_blink_mode == 1 && c.bg >= 8) {
    c.bg &= 7;
    c.fg += 16;
  }
  return c;
}

void SETBLINK(int flag) {
  g_blink_mode = flag != 0 ? 1 : 0;
  // The same attribute bytes now mean other colours, so every cell needs drawing again.
  mark_dirty();
}

int blink_mode() { return g_blink_mode; }

int AREASIZE(int top, int left, int bottom, int right) {
  if (bottom < top || right < left) return -1;
  return (bottom - top + 1) * (right - left + 1);
}

AreaBuffer SAVEAREA(int top, int left, int bottom, int right) {
  AreaBuffer buffer;
  // A negative size would turn into a huge unsigned count in reserve.
  if (AREASIZE(top, left, bottom, right) > 0) buffer.reserve(AREASIZE(top, left, bottom, right));
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // Off-screen cells are stored as default blanks, so the words keep their places for
      // RESTAREA.
      Cell cell = inside(r, c) ? g_cells[offset_of(r, c)] : Cell{};
      buffer.push_back(static_cast<std::uint16_t>(cell.ch | cell.attr << 8));
    }
  }
  return buffer;
}

void RESTAREA(const AreaBuffer& buffer, int top, int left, int bottom, int right) {
  std::size_t i = 0;
  for (int r = top; r <= bottom; ++r) {
    // The index also advances over off-screen cells, in step with SAVEAREA; a short buffer leaves
    // the remaining cells as they are.
    for (int c = left; c <= right && i < buffer.size(); ++c, ++i) {
      if (inside(r, c)) {
        g_cells[offset_of(r, c)] = Cell{static_cast<std::uint8_t>(buffer[i] & 0xFF),
                                        static_cast<std::uint8_t>(buffer[i] >> 8)};
      }
    }
  }
  mark_dirty();
}

void PAINTAREA(int top, int left, int bottom, int right, int attr) {
  for_each_cell(top, left, bottom, right,
                [attr](Cell& cell) { cell.attr = static_cast<std::uint8_t>(attr); });
  mark_dirty();
}

void FADECLS(int attr) {
  // Eight sweeps, each blanking every 8th cell from its start; shown one by one so
  // the screen visibly dissolves (about a third of a second in all).
  constexpr int kStarts[8] = {0, 7, 1, 6, 2, 5, 3, 4};
  for (int start : kStarts) {
    for (int at = start; at < kRows * kCols; at += 8) {
      g_cells[at] = Cell{' ', static_cast<std::uint8_t>(attr)};
    }
    mark_dirty();
    present();
    if (effects_paced()) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

int SCREENROWS() { return kRows; }

void RETRACEWAIT(long count) {
  if (count <= 0) return;
  // A retrace period of the old adapters: one scan line, about 32 microseconds.
  present();
  if (effects_paced()) std::this_thread::sleep_for(std::chrono::microseconds(32 * count));
}

int SCREENCHAR(int row, int col) { return inside(row, col) ? g_cells[offset_of(row, col)].ch : 0; }

}  // namespace console
