// Finding the installed help text.

#include "shell/help_location.h"

#include <filesystem>
#include <string>
#include <vector>

#include "help/helpfile.h"
#include "system/program_file.h"

namespace shell {
namespace {

constexpr const char* kHelpName = "KESTREL";
// The hand-over carries the help file name in at most this many bytes.
constexpr std::size_t kHelpNameMax = 255;

// The installed text lies beside the program's folder (bin/ and share/kestrel/), wherever
// the package or the install put both. The paths are UTF-8 on every system (the char8_t
// forms keep Windows from reading them in its ANSI code page).
std::string installed_help() {
  const std::string program = sys::program_file();
  if (program.empty()) return "";
  const std::filesystem::path text =
      (std::filesystem::path(std::u8string(program.begin(), program.end())).parent_path() /
       KESTREL_HELP_FROM_PROGRAM / kHelpName)
          .lexically_normal();
  const std::u8string utf8 = text.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace

std::string help_file_name() {
  const std::string installed = installed_help();
  if (installed.empty() || installed.size() > kHelpNameMax) return kHelpName;
  return first_usable_help({kHelpName, installed});
}

std::string first_usable_help(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (help::read_help_file(name)) return name;
  }
  return kHelpName;
}

}  // namespace shell
