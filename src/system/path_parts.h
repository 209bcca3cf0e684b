#pragma once
// A host path cut at its last folder separator: the folder it is in, and its own name.

#include <string>
#include <string_view>

namespace sys {

// The folder of a host path: "." when the path names none, "/" for a name at the root.
std::string directory_of(std::string_view host_path);

// The name after the last separator; the whole path when it has none.
std::string base_name(std::string_view host_path);

}  // namespace sys
