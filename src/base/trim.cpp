// Trimming blanks and control characters in place.

#include "base/trim.h"

#include <algorithm>

namespace base {
namespace {

bool droppable(char ch) { return static_cast<unsigned char>(ch) <= 32; }

}  // namespace

// Moves the characters kept after trimming to the front of the text; returns their number.
int TRIM(std::string& text, int mode) {
  std::size_t first = 0;
  std::size_t end = text.size();
  if (mode & kTrimTrailing) {
    while (end > 0 && droppable(text[end - 1])) --end;
  }
  if (mode & kTrimLeading) {
    while (first < end && droppable(text[first])) ++first;
  }
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(first),
            text.begin() + static_cast<std::ptrdiff_t>(end), text.begin());
  return static_cast<int>(end - first);
}

}  // namespace base
