#pragma once
// Rows that moved between the frame shown and the frame wanted, found by a hash per row:
// blocks of rows that a scroll within a region (or deleting and inserting lines) puts in
// place, so that only the rows it exposes and the cells that still differ need writing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/screen.h"

namespace console::tty {

// A row's looks as one number: rows that look the same have the same number.
using RowHashes = std::array<std::uint64_t, kRows>;
// The number of a row of which the terminal shows something not known.
constexpr std::uint64_t kUnknownRow = 0;

// Rows top..bottom (from 0, both included) move up by `by` lines, or down when it is
// negative: the rows moved past one end are lost, those at the other end exposed.
struct ScrollMove {
  int top = 0;
  int bottom = 0;
  int by = 0;
  friend bool operator==(const ScrollMove&, const ScrollMove&) = default;
};

// The moves most worth trying, best first, at most `most`: each a block of rows that
// the move puts in place, counted by the rows in it that now differ.
std::vector<ScrollMove> scroll_candidates(const RowHashes& shown, const RowHashes& wanted,
                                          std::size_t most);

}  // namespace console::tty
