// Stripping blanks and control characters from both ends.

#include "toolkit/strip.h"

#include "base/trim.h"

namespace toolkit {

// Keeps only what lies between the leading and trailing characters 0..32.
void STRIP(std::string& text) { text.resize(base::TRIM(text, base::kTrimBoth)); }

}  // namespace toolkit
