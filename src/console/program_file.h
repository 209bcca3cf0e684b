#pragma once
// The file of the running program, for what is installed beside it.
// Each platform has its own (src/console/unix, src/console/win32).

#include <string>

namespace console {

// The full path of the program's own file, "" when the system does not tell it.
std::string program_file();

}  // namespace console
