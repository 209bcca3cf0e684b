#pragma once
// Numbers through numeric pictures such as "$###.##" or "#,.###".

#include <string>
#include <string_view>

namespace toolkit {

// The value rounded and laid out by the picture; "%" and the full number when it does
// not fit.
std::string NUMFORM(std::string_view picture, double value);

}  // namespace toolkit
