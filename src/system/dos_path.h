#pragma once
// DOS-era path texts (from KS.INI, or data directory + name + extension) and the
// host paths they are opened under. The texts are shown as stored; only opening
// uses the host path.

#include <string>
#include <string_view>

namespace sys {

// The host path for a DOS path text. On Windows it is the text itself up to the
// first NUL: the drive kept, names case-blind by the system. On Unix "\" separates
// directories, a leading drive letter ("C:") is dropped, and a component that does
// not exist as typed is replaced by the entry of the same directory that matches it
// ignoring ASCII case (the first in byte order when several do). A component with no
// match, ".", ".." and everything after the first NUL stay as typed; nothing is
// expanded.
std::string host_path(std::string_view dos_path);

// Where the last folder separator of a host path is, or npos: "/" on Unix, "\" or
// "/" on Windows.
std::size_t last_separator(std::string_view host_path);

}  // namespace sys
