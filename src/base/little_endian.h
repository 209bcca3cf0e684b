#pragma once
// Whole numbers as bytes the way the data files store them: low byte first.

#include <cstdint>
#include <string>

namespace base {

// The low `count` bytes of the value, low byte first.
std::string le_bytes(std::uint64_t value, int count);

// The low 16 bits of the value as two bytes, low byte first.
std::string le16(std::uint64_t value);

}  // namespace base
