// The --version text.

#include "console/program_info.h"

#include "console/version.h"

namespace console {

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

}  // namespace console
