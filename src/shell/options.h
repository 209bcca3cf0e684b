#pragma once
// The command line of the program: --help, --version and --data; other words that do
// not begin with "-" are ignored, as a calling program may pass some.

#include <string>
#include <vector>

namespace shell {

struct Options {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::string data_dir;  // --data, else KESTREL_DATA; empty when neither is given
  bool data_from_option = false;
  std::string problem;  // with Refuse: what was wrong, for standard error
};

// Reads the arguments (without argv[0]) and the KESTREL_DATA value (empty when unset).
Options read_options(const std::vector<std::string>& args, const std::string& data_variable);

// The usage text for --help and for a refused command line.
const char* usage_text();

}  // namespace shell
