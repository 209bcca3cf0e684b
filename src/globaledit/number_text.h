#pragma once
// Numbers as the global edit shows and reads them.

#include <string>
#include <string_view>

namespace globaledit {

// The digits preceded by a blank, or by "-" when negative.
std::string number_text(int n);

// number_text followed by one more blank, for a number between texts.
std::string printed_number(int n);

// The number at the start of a typed text (leading blanks skipped; sign, digits, point
// and exponent); 0 when the text does not start with a number.
double number_value(std::string_view text);

}  // namespace globaledit
