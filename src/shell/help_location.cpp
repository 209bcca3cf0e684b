// Finding the installed help text.

#include "shell/help_location.h"

#include <filesystem>
#include <system_error>

#include "console/files.h"

namespace shell {
namespace {

constexpr const char* kHelpName = "KESTREL";
// The hand-over carries the help file name in at most this many bytes.
constexpr std::size_t kHelpNameMax = 255;

// The installed text lies beside the program's folder (bin/ and share/kestrel/), wherever
// the package or the install put both.
std::string installed_help() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  const std::filesystem::path text =
      (program.parent_path() / KESTREL_HELP_FROM_PROGRAM / kHelpName).lexically_normal();
  return text.string();
}

}  // namespace

std::string help_file_name() {
  if (console::FILEEXISTS(std::string(kHelpName) + ".DAT") != 0) return kHelpName;
  const std::string installed = installed_help();
  if (installed.empty() || installed.size() > kHelpNameMax) return kHelpName;
  if (console::FILEEXISTS(installed + ".DAT") == 0) return kHelpName;
  return installed;
}

}  // namespace shell
