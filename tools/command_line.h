#pragma once
// The command-line handling every tool of the suite shares: --help and --version, texts
// made fit for a terminal, and the refusal of a command line that is wrong.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// With --help (or -h) or --version among the arguments before a "--": the usage or the
// version line printed on standard output, and the exit status 0 to end with. Without
// them nothing is printed and nothing comes back; no file is touched either way.
std::optional<int> answer_help_or_version(std::string_view program, std::string_view usage,
                                          int argc, char** argv);

// Text from the command line or a data folder as it may go to a terminal: every byte
// but printable ASCII (control bytes, UTF-8) shown as "?".
std::string printable(std::string_view text);

// The first argument before a "--" that has the form of an option (a "-" and more) but is
// none of the known ones, with control bytes shown as "?"; nothing when there is none.
std::optional<std::string> unknown_option(int argc, char** argv,
                                          std::initializer_list<std::string_view> known);

// A command line split into its options (before a "--") and its other words, in order.
struct Arguments {
  std::vector<std::string> options;
  std::vector<std::string> words;
  bool has(std::string_view option) const;
};
Arguments split_arguments(int argc, char** argv);

// Whether the path names a folder (the data folder a tool is given).
bool is_folder(const std::string& path);

// Writes "program: problem" in one line, then the usage, on standard error; the exit
// status 2 to end with.
int refuse_command_line(std::string_view program, std::string_view problem, std::string_view usage);

}  // namespace tools
