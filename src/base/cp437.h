#pragma once
// The PC character set: every CP437 byte as the Unicode character a terminal shows.

#include <cstdint>
#include <optional>
#include <string_view>

namespace base::cp437 {

// The Unicode character shown for a CP437 byte (codes 1..31 and 127 are glyphs too;
// 0 shows as a blank).
char32_t to_unicode(std::uint8_t ch);

// That character in UTF-8, as a terminal is sent it.
std::string_view to_utf8(std::uint8_t ch);

// The CP437 byte that shows as this Unicode character, if any.
std::optional<std::uint8_t> from_unicode(char32_t cp);

}  // namespace base::cp437
