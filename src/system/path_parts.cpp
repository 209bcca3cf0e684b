// The folder and the name of a host path.

#include "system/path_parts.h"

#include "system/dos_path.h"

namespace sys {

std::string directory_of(std::string_view host_path) {
  const std::size_t slash = last_separator(host_path);
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(host_path.substr(0, slash));
}

std::string base_name(std::string_view host_path) {
  const std::size_t slash = last_separator(host_path);
  return std::string(slash == std::string_view::npos ? host_path : host_path.substr(slash + 1));
}

}  // namespace sys
