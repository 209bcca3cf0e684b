#pragma once
// What the programs say about themselves on --version, and how texts name them.

#include <string>
#include <string_view>

namespace base {

// The program's name and version on one line, each line ended with "\n"; the one text
// that all of the suite's commands print for --version.
std::string version_text(std::string_view program);

// A program of the suite as a command line in a hint names it: with ".exe" on Windows
// ("kestrel.exe --data FOLDER"), as it is on Unix.
std::string command_name(std::string_view program);

}  // namespace base
