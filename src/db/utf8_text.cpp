// CP437 to UTF-8 and back through the screen's own character table.
#include "db/utf8_text.h"

#include <cstdint>

#include "base/cp437.h"

namespace db {
namespace {

// The code point that starts at `at` and its length in bytes; length 0 for bytes that
// are no UTF-8 (a stray continuation, a cut or overlong sequence, a surrogate).
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};

CodePoint decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;  // the smallest value of this length: shorter forms are overlong
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {};
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length};
}

}  // namespace

// Byte by byte through the CP437 table.
std::string utf8_text(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) out += base::cp437::to_utf8(static_cast<std::uint8_t>(c));
  return out;
}

std::optional<std::string> cp437_text(std::string_view utf8, std::string& bad) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const CodePoint cp = decode(utf8, at);
    if (cp.length == 0) {
      bad.clear();
      return std::nullopt;
    }
    const std::optional<std::uint8_t> byte = base::cp437::from_unicode(cp.value);
    if (!byte) {
      bad = std::string(utf8.substr(at, cp.length));
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*byte));
    at += cp.length;
  }
  return out;
}

}  // namespace db
