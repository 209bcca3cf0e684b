#pragma once
// Trimming control characters and blanks in place.

#include <string>

namespace base {

inline constexpr int kTrimLeading = 1;
inline constexpr int kTrimTrailing = 2;
inline constexpr int kTrimBoth = 3;

// Drops characters 0..32 from the end (mode bit 1) and the start (mode bit 0), moves the
// kept ones to the front of the text and returns their number. The text keeps its length.
int TRIM(std::string& text, int mode);

}  // namespace base
