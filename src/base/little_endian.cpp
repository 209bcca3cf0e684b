// Little-endian bytes of whole numbers.

#include "base/little_endian.h"

namespace base {

std::string le_bytes(std::uint64_t value, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

std::string le16(std::uint64_t value) { return le_bytes(value, 2); }

}  // namespace base
