// DOS path texts on Windows: the system reads them as DOS did.

#include "system/dos_path.h"

namespace sys {

std::string host_path(std::string_view dos_path) {
  return std::string(dos_path.substr(0, dos_path.find('\0')));
}

std::size_t last_separator(std::string_view host_path) { return host_path.find_last_of("\\/"); }

}  // namespace sys
