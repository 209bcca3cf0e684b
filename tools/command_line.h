#pragma once
// The options every command of the suite answers the same way: --help and --version.

#include <optional>
#include <string_view>

namespace tools {

// With --help (or -h) or --version among the arguments before a "--": the usage or the
// version line printed on standard output, and the exit status 0 to end with. Without
// them nothing is printed and nothing comes back; no file is touched either way.
std::optional<int> answer_help_or_version(std::string_view program, std::string_view usage,
                                          int argc, char** argv);

}  // namespace tools
