// Entries of a memory block: copies in and out, gaps opened and closed, and the sort
// that puts index entries in their stored order.

#include "base/block.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/control.h"
#include "base/run_errors.h"

namespace base {
namespace {

// Byte offset of an entry, in 64 bits so that no entry number can wrap around.
std::int64_t entry_offset(int entry, int length) {
  return (static_cast<std::int64_t>(entry) - 1) * length;
}

// Raises error 9 unless bytes [offset, offset + size) all lie inside the block.
void require_inside(std::span<const std::uint8_t> block, std::int64_t offset, std::int64_t size) {
  if (offset < 0 || size < 0 || offset + size > static_cast<std::int64_t>(block.size())) {
    throw RuntimeError{kErrSubscriptOutOfRange};
  }
}

void copy_in(std::span<std::uint8_t> block, std::int64_t offset, std::string_view text) {
  if (text.empty()) return;
  require_inside(block, offset, static_cast<std::int64_t>(text.size()));
  std::copy(text.begin(), text.end(), block.begin() + offset);
}

// The sort's view of the block: entries from 1, keys compared as signed bytes.
class Entries {
 public:
  Entries(std::span<std::uint8_t> block, int length, int first_col, int last_col)
      : block_(block),
        length_(length),
        key_from_(first_col - 1),
        key_length_(last_col - first_col + 1) {}

  const std::uint8_t* key(int entry) const { return &block_[at(entry) + key_from_]; }
  int key_length() const { return key_length_; }

  void swap(int a, int b) {
    std::swap_ranges(block_.begin() + at(a), block_.begin() + at(a) + length_,
                     block_.begin() + at(b));
  }

  // Negative, zero or positive as key a sorts before, with or after key b.
  int compare(const std::uint8_t* a, const std::uint8_t* b) const {
    for (int k = 0; k < key_length_; ++k) {
      const int x = static_cast<std::int8_t>(a[k]);
      const int y = static_cast<std::int8_t>(b[k]);
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  }
  bool greater(int a, int b) const { return compare(key(a), key(b)) > 0; }

 private:
  std::size_t at(int entry) const { return static_cast<std::size_t>(entry - 1) * length_; }

  std::span<std::uint8_t> block_;
  int length_;
  int key_from_;
  int key_length_;
};

struct Run {
  int first;
  int count;
};

// One partition step of the sort over the run, with room for the pivot key; returns
// the left and the right part.
std::pair<Run, Run> partition(Entries& e, Run run, std::vector<std::uint8_t>& pivot) {
  const int lo = run.first;
  const int hi = run.first + run.count - 1;
  const int mid = run.first + run.count / 2;
  if (e.greater(mid, hi)) e.swap(mid, hi);
  if (e.greater(lo, hi)) e.swap(lo, hi);
  if (e.greater(lo, mid)) e.swap(lo, mid);
  std::copy(e.key(mid), e.key(mid) + e.key_length(), pivot.begin());

  int i = lo;
  int j = hi;
  while (true) {
    while (e.compare(e.key(i), pivot.data()) < 0) ++i;
    while (e.compare(e.key(j), pivot.data()) > 0) --j;
    if (i > j) break;
    if (i < j) e.swap(i, j);
    ++i;
    --j;
    if (i >= j) break;
  }
  const Run left{run.first, j < run.first ? 0 : j - run.first + 1};
  const Run right{i, i > hi ? 0 : hi - i + 1};
  return {left, right};
}

}  // namespace

// Reads one entry out of the block.
std::string BLOCKGET(std::span<const std::uint8_t> block, int entry, int length) {
  std::string text(std::max(length, 0), '\0');
  const std::int64_t offset = entry_offset(entry, length);
  const auto size = static_cast<std::int64_t>(block.size());
  for (std::int64_t k = std::max<std::int64_t>(0, -offset); k < length && offset + k < size; ++k) {
    text[k] = static_cast<char>(block[offset + k]);
  }
  return text;
}

// Writes one entry into the block.
void BLOCKPUT(std::span<std::uint8_t> block, int entry, std::string_view text) {
  copy_in(block, entry_offset(entry, static_cast<int>(text.size())), text);
}

// Writes a text into the block at a byte position.
void BLOCKSTORE(std::span<std::uint8_t> block, int position, std::string_view text) {
  copy_in(block, static_cast<std::int64_t>(position) - 1, text);
}

// Closes the gap of a deleted entry by moving the later entries down.
void BLOCKDELETE(std::span<std::uint8_t> block, int entry, int length, int count) {
  if (count - entry <= 0 || length <= 0) return;
  require_inside(block, entry_offset(entry, length),
                 entry_offset(count + 1, length) - entry_offset(entry, length));
  const auto from = block.begin() + entry_offset(entry + 1, length);
  const auto to = block.begin() + entry_offset(count + 1, length);
  std::copy(from, to, block.begin() + entry_offset(entry, length));
}

// Opens a gap for a new entry by moving the later entries up.
void BLOCKINSERT(std::span<std::uint8_t> block, int entry, int length, int count) {
  if (count - entry <= 0 || length <= 0) return;
  require_inside(block, entry_offset(entry, length),
                 entry_offset(count + 1, length) - entry_offset(entry, length));
  const auto from = block.begin() + entry_offset(entry, length);
  const auto to = block.begin() + entry_offset(count, length);
  std::copy_backward(from, to, block.begin() + entry_offset(count + 1, length));
}

// Sorts the first entries of the block in place: a quicksort with median-of-three
// pivots on an explicit stack, the smaller part always taken first.
void SORTRECS(std::span<std::uint8_t> block, int length, int first_col, int last_col, int count) {
  if (count < 2) return;
  if (length < 1 || first_col < 1 || last_col > length || last_col < first_col) {
    throw RuntimeError{kErrIllegalFunctionCall};
  }
  require_inside(block, 0, static_cast<std::int64_t>(count) * length);
  Entries entries(block, length, first_col, last_col);
  std::vector<std::uint8_t> pivot(entries.key_length());
  std::vector<Run> stack{{1, count}};
  while (!stack.empty()) {
    if (stack.back().count < 2) {
      stack.pop_back();
      continue;
    }
    const auto [left, right] = partition(entries, stack.back(), pivot);
    if (left.count <= right.count) {
      stack.back() = right;
      stack.push_back(left);
    } else {
      stack.back() = left;
      stack.push_back(right);
    }
  }
}

}  // namespace base
