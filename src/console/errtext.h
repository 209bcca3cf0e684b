#pragma once
// The text of a numbered run-time error.

#include <string>

namespace console {

// "Error:", the number right-aligned in 3, then for 0..89 a blank and the message.
std::string ERRTEXT(int number);

}  // namespace console
