// Feeds arbitrary bytes to the hand-over state reader. Whatever it accepts must keep
// every field inside its record and must write out into a file that reads back to the
// same state.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "suite/state_file.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  state::SharedState s;
  suite::Handles handles;
  if (!suite::parse_state(bytes, s, handles).empty()) return 0;
  for (const auto& spec : s.specs)
    for (const auto& field : spec.fields)
      require(field.length == 0 || field.offset + field.length <= spec.record_length);
  const std::string written = suite::format_state(s, handles);
  state::SharedState again;
  suite::Handles handles_again;
  require(suite::parse_state(written, again, handles_again).empty());
  require(suite::format_state(again, handles_again) == written);
  return 0;
}
