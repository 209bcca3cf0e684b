#pragma once
// The fewest bytes a terminal needs to go from one screen to the next: the changed
// cells' characters in UTF-8, the cheapest cursor moves between them and the fewest
// colour changes (SGR), with the cursor left where the program shows it.
//
// The model writes the changed cells in reading order. Between two of them it takes
// the cheaper of moving the cursor (absolute, relative, CR/LF/BS, whichever is
// shortest) and writing over the unchanged cells in between. A colour change costs
// one SGR sequence naming only what differs (or a reset and what is needed). Blank
// cells that differ only in their foreground look the same and count as unchanged.

#include <cstddef>
#include <vector>

#include "pty_screen.h"

namespace bench {

// What the terminal shows: every cell, the cursor and the pen.
struct Shown {
  int rows = 0;
  int cols = 0;
  std::vector<e2e::ScreenCell> cells;  // row-major
  e2e::PtyScreen::Cursor cursor{1, 1, true};
  e2e::ScreenCell pen;
  const e2e::ScreenCell& at(int row, int col) const {
    return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))];
  }
};

Shown snapshot(const e2e::PtyScreen& pty, int rows = 25, int cols = 80);

struct FrameCost {
  std::size_t text = 0;     // characters, including those written over gaps
  std::size_t moves = 0;    // cursor movement
  std::size_t colours = 0;  // SGR sequences
  std::size_t cursor = 0;   // the final cursor position and visibility
  int changed_cells = 0;
  int changed_rows = 0;
  std::size_t total() const { return text + moves + colours + cursor; }
};

// The cheapest update from `before` to `after` under the model above.
FrameCost minimum_update(const Shown& before, const Shown& after);

// The cheapest drawing of `after` onto a cleared screen (every non-blank cell, and
// every cell whose background is not the default black).
FrameCost minimum_full_paint(const Shown& after);

// Bytes of one cursor move on an 80x25 terminal (1-based), for tests of the model.
std::size_t move_bytes(int from_row, int from_col, int to_row, int to_col);

}  // namespace bench
