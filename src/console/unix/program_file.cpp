// The running program's file on Unix: the link /proc/self/exe.

#include "console/program_file.h"

#include <filesystem>
#include <system_error>

namespace console {

std::string program_file() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : program.string();
}

}  // namespace console
