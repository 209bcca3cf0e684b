// Scrolled blocks found by matching row hashes at every shift.

#include "console/tty/row_scroll.h"

#include <algorithm>
#include <cstdlib>

namespace console::tty {
namespace {

struct Scored {
  ScrollMove move;
  int rows_gained = 0;  // rows the move puts in place that differ now
};

// Whether wanted row `row` is shown now `by` rows further down.
bool shown_below(const RowHashes& shown, const RowHashes& wanted, int row, int by) {
  const int from = row + by;
  return from >= 0 && from < kRows && shown[from] != kUnknownRow && shown[from] == wanted[row];
}

}  // namespace

std::vector<ScrollMove> scroll_candidates(const RowHashes& shown, const RowHashes& wanted,
                                          std::size_t most) {
  std::vector<Scored> found;
  for (int by = 1 - kRows; by < kRows; ++by) {
    if (by == 0) continue;
    for (int row = 0; row < kRows;) {
      if (!shown_below(shown, wanted, row, by)) {
        ++row;
        continue;
      }
      const int first = row;
      int gained = 0;
      for (; row < kRows && shown_below(shown, wanted, row, by); ++row) {
        gained += wanted[row] != shown[row];
      }
      if (gained == 0) continue;
      // Rows first..row-1 come from by rows further down: up, from below them; down,
      // from above.
      const ScrollMove move = by > 0 ? ScrollMove{first, row - 1 + by, by}
                                     : ScrollMove{first + by, row - 1, by};
      found.push_back(Scored{move, gained});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) {
    if (a.rows_gained != b.rows_gained) return a.rows_gained > b.rows_gained;
    return std::abs(a.move.by) < std::abs(b.move.by);
  });
  std::vector<ScrollMove> moves;
  for (const Scored& s : found) {
    if (moves.size() == most) break;
    moves.push_back(s.move);
  }
  return moves;
}

}  // namespace console::tty
