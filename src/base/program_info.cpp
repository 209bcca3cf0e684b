// The --version text.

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

}  // namespace base
