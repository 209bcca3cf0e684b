#pragma once
// What the programs say about themselves on --version.

#include <string>
#include <string_view>

namespace base {

// The program's name and version on one line, each line ended with "\n"; the one text
// that all of the suite's commands print for --version.
std::string version_text(std::string_view program);

}  // namespace base
