#pragma once
// Removing blanks and control characters from both ends of a text.

#include <string>

namespace toolkit {

// Drops characters 0..32 from both ends, in place.
void STRIP(std::string& text);

}  // namespace toolkit
