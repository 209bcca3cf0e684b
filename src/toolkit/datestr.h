#pragma once
// The text form of a stored 3-byte date (year in century, month, day).

#include <string>
#include <string_view>

namespace toolkit {

// MM/DD/YY, or "MO/DY/YR" for the empty date (three zero bytes).
std::string DATESTR(std::string_view stored);

}  // namespace toolkit
