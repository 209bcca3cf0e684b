// CP437 to UTF-8 through the screen's own character table.
#include "db/utf8_text.h"

#include <cstdint>

#include "base/cp437.h"

namespace db {

// Byte by byte through the CP437 table.
std::string utf8_text(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) out += base::cp437::to_utf8(static_cast<std::uint8_t>(c));
  return out;
}

}  // namespace db
