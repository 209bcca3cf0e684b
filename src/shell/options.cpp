// The command line.

#include "shell/options.h"

#include <string_view>

namespace shell {
namespace {

// Turns the argument list into an Options value in one left-to-right pass. The first help, version
// or faulty argument decides the action at once, so what stands after it is not looked at;
// otherwise the action stays Run and the last data folder given wins.
constexpr std::string_view kDataOption = "--data";

// Starts from a fresh Options, so a folder read before the fault is dropped.
Options refuse(std::string problem) {
  Options o;
  o.action = Options::Action::Refuse;
  o.problem = std::move(problem);
  return o;
}

}  // namespace

Options read_options(const std::vector<std::string>& args, const std::string& data_variable) {
  Options o;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      o.action = Options::Action::Help;
      return o;
    }
    if (arg == "--version") {
      o.action = Options::Action::Version;
      return o;
    }
    if (arg == kDataOption || arg.starts_with(std::string(kDataOption) + "=")) {
      std::string value;
      if (arg == kDataOption) {
        if (k + 1 == args.size()) return refuse("--data needs a folder");
        // Takes the next argument whatever it looks like: `--data --help` names a folder called
        // --help.
        value = args[++k];
      } else {
        // Cuts after the "=": "--data" is 6 characters, so "--data=X" gives substr(7), "X".
        value = arg.substr(kDataOption.size() + 1);
      }
      if (value.empty()) return refuse("--data needs a folder");
      o.data_dir = value;
      o.data_from_option = true;
      continue;
    }
    if (arg.starts_with("-")) return refuse("unknown option `" + arg + "'");
  }
  // The environment value counts only when no option named a folder.
  if (!o.data_from_option) o.data_dir = data_variable;
  return o;
}

const char* usage_text() {
  return "usage: kestrel [--data DIR]\n"
         "       kestrel --help | --version\n"
         "\n"
         "Global edit and maintenance of the suite's record files, on an 80x25 text screen.\n"
         "Started on its own, KESTREL reads KS.INI in the current folder for the data folder\n"
         "and the colours.\n"
         "\n"
         "  --data DIR  work on the data folder DIR (any path) instead of the one KS.INI\n"
         "              names; KS.INI is still read for the colours when present\n"
         "  --help      this text\n"
         "  --version   the program's name and version\n"
         "\n"
         "KESTREL_DATA in the environment names the data folder when --data is not given.\n"
         "Other arguments that do not begin with \"-\" are ignored.\n";
}

}  // namespace shell
