// The shared command-line handling of the tools.

#include "command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/program_info.h"
#include "system/sys_io.h"

namespace tools {

// Scans and answers a tool's command line without keeping anything between calls. The scans skip
// the program name and treat a first "--" as the end of the options. A tool should ask for help or
// version before checking for unknown options, since "--help" is itself unknown unless listed. An
// empty result means carry on, while 0 and 2 are exit statuses to end with.
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) out.push_back(c >= ' ' && c <= '~' ? c : '?');
  return out;
}

std::optional<int> answer_help_or_version(std::string_view program, std::string_view usage,
                                          int argc, char** argv) {
  // The first match wins, so "--version --help" prints only the version.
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

std::optional<std::string> unknown_option(int argc, char** argv,
                                          std::initializer_list<std::string_view> known) {
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg == "--") break;
    // A lone "-" is a name (standard output), not an option.
    if (arg.size() < 2 || arg[0] != '-') continue;
    // The match is exact, so "--out=x" is not covered by a known "--out".
    if (std::ranges::find(known, arg) == known.end()) return printable(arg);
  }
  return std::nullopt;
}

bool Arguments::has(std::string_view option) const {
  return std::ranges::find(options, option) != options.end();
}

// For "-a x -- -b --" the options are "-a" and the words "x", "-b" and "--": only the first "--"
// is dropped.
Arguments split_arguments(int argc, char** argv) {
  Arguments split;
  bool options = true;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg.size() >= 2 && arg[0] == '-') {
      split.options.emplace_back(arg);
    } else {
      split.words.emplace_back(arg);
    }
  }
  return split;
}

// A path that cannot be looked up counts as no folder.
bool is_folder(const std::string& path) {
  struct stat st {};
  return sys::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int refuse_command_line(std::string_view program, std::string_view problem,
                        std::string_view usage) {
  const std::string line = std::string(program) + ": " + std::string(problem) + "\n";
  std::fputs(line.c_str(), stderr);
  // Written by length, as a string_view need not end in a zero byte.
  std::fwrite(usage.data(), 1, usage.size(), stderr);
  return 2;
}

}  // namespace tools
