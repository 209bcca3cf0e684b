#pragma once
// The PC character set: every CP437 byte as the Unicode character a terminal shows,
// and line-drawing fallbacks for terminals without a UTF-8 locale.

#include <cstdint>
#include <optional>
#include <string_view>

namespace console::cp437 {

// The Unicode character shown for a CP437 byte (codes 1..31 and 127 are glyphs too;
// 0 shows as a blank).
char32_t to_unicode(std::uint8_t ch);

// That character in UTF-8, as a terminal is sent it.
std::string_view to_utf8(std::uint8_t ch);

// The CP437 byte that shows as this Unicode character, if any.
std::optional<std::uint8_t> from_unicode(char32_t cp);

// How a CP437 byte is shown without UTF-8: the VT100 alternate-character-set letter
// ('q' horizontal line, 'x' vertical line, 'l' top-left corner, 'a' shade, ...) when
// the byte has one, else 0; and a plain ASCII stand-in that always exists.
struct Fallback {
  char acs;
  char ascii;
};
Fallback fallback(std::uint8_t ch);

}  // namespace console::cp437
