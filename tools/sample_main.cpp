// kestrel-sample DIR: makes the sample data set in DIR.
#include <cstdio>
#include <exception>

#include "base/control.h"
#include "command_line.h"
#include "sample_data.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrel-sample DIR\n"
    "Makes a sample data set for KESTREL in DIR (created when missing): the six record\n"
    "files with their index and deleted-record lists, a KS.INI and the KESTREL.DAT help.\n"
    "Options: --help this text, --version the program's version.\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto done = tools::answer_help_or_version("kestrel-sample", kUsage, argc, argv)) return *done;
  if (auto option = tools::unknown_option(argc, argv, {})) {
    return tools::refuse_command_line("kestrel-sample", "unknown option " + *option, kUsage);
  }
  // A folder name that looks like an option is far more likely a mistyped option.
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    sample::make_sample(argv[1]);
  } catch (const base::RuntimeError& e) {
    std::fprintf(stderr, "kestrel-sample: run-time error %d\n", e.number);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrel-sample: %s\n", e.what());
    return 1;
  }
  std::printf("sample data set made in %s\n", argv[1]);
  return 0;
}
