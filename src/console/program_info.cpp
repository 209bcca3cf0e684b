// The --version text.

#include "console/program_info.h"

namespace console {

std::string version_text(std::string_view program) {
  std::string text(program);
  text += " " KESTREL_VERSION "\n";
  // Further lines (the licence) follow the version line here.
  return text;
}

}  // namespace console
