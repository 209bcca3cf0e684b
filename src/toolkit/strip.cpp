// Stripping blanks and control characters from both ends.

#include "toolkit/strip.h"

#include "console/trim.h"

namespace toolkit {

// Keeps only what lies between the leading and trailing characters 0..32.
void STRIP(std::string& text) { text.resize(console::TRIM(text, console::kTrimBoth)); }

}  // namespace toolkit
