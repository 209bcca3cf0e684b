// The running program's file on Unix: the link /proc/self/exe.

#include "system/program_file.h"

#include <filesystem>
#include <system_error>

namespace sys {

std::string program_file() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : program.string();
}

}  // namespace sys
