// --help and --version of the command-line tools.

#include "command_line.h"

#include <cstdio>
#include <string>

#include "base/program_info.h"

namespace tools {

std::optional<int> answer_help_or_version(std::string_view program, std::string_view usage,
                                          int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::fputs(base::version_text(program).c_str(), stdout);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace tools
