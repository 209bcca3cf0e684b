#pragma once
// The emulated 80x25 PC text screen: one array of cells that every screen service
// reads and writes directly, and the attribute arithmetic of the colour model.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

// One character cell: a CP437 character byte and its attribute byte.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The screen buffer, row-major, row 1 column 1 first.
using ScreenCells = std::array<Cell, kRows * kCols>;

// The whole screen; the one source of truth that the terminal presents.
ScreenCells& screen();

// Cell at (row, column), both 1-based; callers stay inside the screen.
Cell& cell_at(int row, int col);

// Stores the text from (row, column) with one attribute; runs on past column 80
// into the next row. The cursor is untouched.
void SCRWRITE(std::string_view text, int row, int col, int attr);

// Attribute byte from foreground 0..31 (16..31 blinking) and background 0..15.
int MAKEATTR(int fg, int bg);

struct Colours {
  int fg = 0;
  int bg = 0;
};
// The inverse of MAKEATTR under the current blink mode.
Colours SPLITATTR(int attr);

// Nonzero: bit 7 blinks; 0: bit 7 selects the bright backgrounds.
void SETBLINK(int flag);
int blink_mode();

// Number of 16-bit words SAVEAREA needs for the rectangle; -1 when it is inverted.
int AREASIZE(int top, int left, int bottom, int right);

// One word per cell, character in the low byte, attribute in the high byte.
using AreaBuffer = std::vector<std::uint16_t>;
AreaBuffer SAVEAREA(int top, int left, int bottom, int right);
void RESTAREA(const AreaBuffer& buffer, int top, int left, int bottom, int right);

// Sets the attribute of every cell of the rectangle; characters unchanged.
void PAINTAREA(int top, int left, int bottom, int right, int attr);

// Blanks the whole screen in the attribute in eight paced dissolving sweeps.
void FADECLS(int attr);

int SCREENROWS();

// Waits for `count` display retraces (a few tens of microseconds each).
void RETRACEWAIT(long count);

// Character code shown at the cell.
int SCREENCHAR(int row, int col);

}  // namespace console
