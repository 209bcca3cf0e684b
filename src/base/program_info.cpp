// The --version text and the programs' names in hints.

#include "base/program_info.h"

#include "base/version.h"

namespace base {

std::string version_text(std::string_view program) {
  std::string text(program);
  text += " ";
  text += kVersion;
  text += "\n";
  text += kCopyright;
  text += "\n";
  text += kLicence;
  text += "\n";
  return text;
}

std::string command_name(std::string_view program) {
#if defined(_WIN32)
  return std::string(program) + ".exe";
#else
  return std::string(program);
#endif
}

}  // namespace base
