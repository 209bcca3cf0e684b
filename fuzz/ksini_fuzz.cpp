// Feeds arbitrary bytes as KS.INI: the configuration read at a start of its own and
// the colours derived from it. Every derived attribute must be a byte.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/config.h"

namespace {

// A broken promise stops the run where it was found.
void require(bool ok, const char* promise) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

bool is_byte(int v) { return v >= 0 && v <= 255; }

}  // namespace

// KS.INI is read from the current directory: a folder of the run's own.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kestrel-ksini-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out("KS.INI", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  state::SharedState s;
  shell::READCONFIG(s);
  const auto& a = s.attr;
  for (int v : {a.normal, a.reverse, a.blink, a.bar, a.accent, a.cursor, a.menu_selection})
    require(is_byte(v), "an attribute is a byte");
  require(s.data_dir.size() <= static_cast<std::size_t>(shell::kConfigRecordLength),
          "the data directory fits the record");
  return 0;
}
