#pragma once
// The number texts the jobs show, and typed or stored text read as a number.

#include <string>
#include <string_view>

namespace toolkit {

// The digits of n after a blank, or after "-" when n is negative.
std::string number_text(int n);

// number_text(n) followed by one blank, as a number printed between texts.
std::string printed_number(int n);

// The shortest decimal form of v after a blank (or "-"), with no trailing zeros and no
// zero before the point: 45 gives " 45", 0.5 gives " .5".
std::string real_text(double v);

// The number at the start of the text after any blanks; anything else reads as 0. A
// number too large for a double is the overflow run-time error (one too small reads as 0).
double read_number(std::string_view text);

// read_number taken to the nearest whole number (halves to even); a value outside the
// 16-bit range is the overflow run-time error.
int read_whole_number(std::string_view text);

}  // namespace toolkit
