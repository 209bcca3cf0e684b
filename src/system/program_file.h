#pragma once
// The file of the running program, for what is installed beside it.
// Each platform has its own (src/system/unix, src/system/win32).

#include <string>

namespace sys {

// The full path of the program's own file, "" when the system does not tell it.
std::string program_file();

}  // namespace sys
