// The CP437 character set: what each byte shows as, and its stand-ins without UTF-8.

#include "console/cp437.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace console::cp437 {
namespace {

// Unicode for each byte; 0 is shown as a blank, codes 1..31 and 127 as the PC glyphs.
constexpr std::array<char32_t, 256> kUnicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// VT100 line-drawing letter (double lines become single ones) and ASCII stand-in.
constexpr std::array<Fallback, 256> kFallback = {{
    {0, ' '}, {0, 'o'}, {0, 'o'}, {0, '*'}, {'`', '*'}, {0, '*'}, {0, '*'}, {'~', 'o'},
    {0, 'o'}, {0, 'o'}, {0, 'o'}, {0, '*'}, {0, '*'}, {0, '*'}, {0, '*'}, {0, '*'},
    {'+', '>'}, {',', '<'}, {0, '|'}, {0, '*'}, {0, '*'}, {0, '*'}, {0, '*'}, {0, '|'},
    {'-', '^'}, {'.', 'v'}, {'+', '>'}, {',', '<'}, {0, '*'}, {0, '-'}, {'-', '^'}, {'.', 'v'},
    {0, ' '}, {0, '!'}, {0, '"'}, {0, '#'}, {0, '$'}, {0, '%'}, {0, '&'}, {0, '\''},
    {0, '('}, {0, ')'}, {0, '*'}, {0, '+'}, {0, ','}, {0, '-'}, {0, '.'}, {0, '/'},
    {0, '0'}, {0, '1'}, {0, '2'}, {0, '3'}, {0, '4'}, {0, '5'}, {0, '6'}, {0, '7'},
    {0, '8'}, {0, '9'}, {0, ':'}, {0, ';'}, {0, '<'}, {0, '='}, {0, '>'}, {0, '?'},
    {0, '@'}, {0, 'A'}, {0, 'B'}, {0, 'C'}, {0, 'D'}, {0, 'E'}, {0, 'F'}, {0, 'G'},
    {0, 'H'}, {0, 'I'}, {0, 'J'}, {0, 'K'}, {0, 'L'}, {0, 'M'}, {0, 'N'}, {0, 'O'},
    {0, 'P'}, {0, 'Q'}, {0, 'R'}, {0, 'S'}, {0, 'T'}, {0, 'U'}, {0, 'V'}, {0, 'W'},
    {0, 'X'}, {0, 'Y'}, {0, 'Z'}, {0, '['}, {0, '\\'}, {0, ']'}, {0, '^'}, {0, '_'},
    {0, '`'}, {0, 'a'}, {0, 'b'}, {0, 'c'}, {0, 'd'}, {0, 'e'}, {0, 'f'}, {0, 'g'},
    {0, 'h'}, {0, 'i'}, {0, 'j'}, {0, 'k'}, {0, 'l'}, {0, 'm'}, {0, 'n'}, {0, 'o'},
    {0, 'p'}, {0, 'q'}, {0, 'r'}, {0, 's'}, {0, 't'}, {0, 'u'}, {0, 'v'}, {0, 'w'},
    {0, 'x'}, {0, 'y'}, {0, 'z'}, {0, '{'}, {0, '|'}, {0, '}'}, {0, '~'}, {0, '*'},
    {0, 'C'}, {0, 'u'}, {0, 'e'}, {0, 'a'}, {0, 'a'}, {0, 'a'}, {0, 'a'}, {0, 'c'},
    {0, 'e'}, {0, 'e'}, {0, 'e'}, {0, 'i'}, {0, 'i'}, {0, 'i'}, {0, 'A'}, {0, 'A'},
    {0, 'E'}, {0, 'e'}, {0, 'E'}, {0, 'o'}, {0, 'o'}, {0, 'o'}, {0, 'u'}, {0, 'u'},
    {0, 'y'}, {0, 'O'}, {0, 'U'}, {0, 'c'}, {'}', 'L'}, {0, 'Y'}, {0, 'P'}, {0, 'f'},
    {0, 'a'}, {0, 'i'}, {0, 'o'}, {0, 'u'}, {0, 'n'}, {0, 'N'}, {0, 'a'}, {0, 'o'},
    {0, '?'}, {0, '-'}, {0, '-'}, {0, '/'}, {0, '/'}, {0, '!'}, {0, '<'}, {0, '>'},
    {'h', '#'}, {'a', '#'}, {'0', '#'}, {'x', '|'}, {'u', '+'}, {'u', '+'}, {'u', '+'}, {'k', '+'},
    {'k', '+'}, {'u', '+'}, {'x', '|'}, {'k', '+'}, {'j', '+'}, {'j', '+'}, {'j', '+'}, {'k', '+'},
    {'m', '+'}, {'v', '+'}, {'w', '+'}, {'t', '+'}, {'q', '-'}, {'n', '+'}, {'t', '+'}, {'t', '+'},
    {'m', '+'}, {'l', '+'}, {'v', '+'}, {'w', '+'}, {'t', '+'}, {'q', '-'}, {'n', '+'}, {'v', '+'},
    {'v', '+'}, {'w', '+'}, {'w', '+'}, {'m', '+'}, {'m', '+'}, {'l', '+'}, {'l', '+'}, {'n', '+'},
    {'n', '+'}, {'j', '+'}, {'l', '+'}, {'0', '#'}, {'0', '#'}, {'0', '#'}, {'0', '#'}, {'0', '#'},
    {0, 'a'}, {0, 'b'}, {0, 'G'}, {'{', 'n'}, {0, 'E'}, {0, 'o'}, {0, 'u'}, {0, 't'},
    {0, 'O'}, {0, 'O'}, {0, 'O'}, {0, 'd'}, {0, '8'}, {0, 'o'}, {0, 'e'}, {0, 'n'},
    {0, '='}, {'g', '+'}, {'z', '>'}, {'y', '<'}, {0, '|'}, {0, '|'}, {0, '/'}, {0, '~'},
    {'f', 'o'}, {'~', 'o'}, {'~', 'o'}, {0, 'v'}, {0, 'n'}, {0, '2'}, {'0', '#'}, {0, ' '},
}};

using ReverseEntry = std::pair<char32_t, std::uint8_t>;

// Unicode to byte, sorted by code point; the blank wins over byte 0 for U+0020.
std::array<ReverseEntry, 256> make_reverse() {
  // Starts as the inverse of kUnicode in byte order and is then sorted, because from_unicode finds
  // its entry by binary search. Changing the sort order here means changing the comparison there
  // as well.
  std::array<ReverseEntry, 256> reverse{};
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) reverse[b] = {kUnicode[b], static_cast<std::uint8_t>(b)};
  std::sort(reverse.begin(), reverse.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
    // Equal code points are ordered by descending byte, so the higher byte comes first and is the
    // one a lower-bound search meets. U+0020 stands in the table for bytes 0 and 32: the pair
    // sorts as 32, 0, and a space typed or read as Unicode maps back to 32.
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  return reverse;
}

// Encodes one code point in one to three bytes. There is no four-byte form: the table stays below
// U+10000, and a larger value would spill out of the lead byte's four payload bits.
std::string utf8_of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes carry 5 + 6 bits: U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Three bytes carry 4 + 6 + 6 bits: U+2502, the single vertical line, gives E2, 94, 82.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace

// No control code comes out of this, as the lowest value in kUnicode is U+0020 and byte 127 maps
// to U+2302. Byte 27, for example, yields the three bytes of the left arrow U+2190, not an escape.
std::string_view to_utf8(std::uint8_t ch) {
  // Built on the first call and kept until the program ends, so the returned views stay valid and
  // callers need not copy them. A table local to each call would leave them dangling.
  static const std::array<std::string, 256> utf8 = [] {
    std::array<std::string, 256> table;
    for (int b = 0; b < 256; ++b) table[b] = utf8_of(kUnicode[b]);
    return table;
  }();
  return utf8[ch];
}

char32_t to_unicode(std::uint8_t ch) { return kUnicode[ch]; }

// Undoes to_unicode for each byte except 0, which comes back as 32. Control characters have no
// byte here: U+000A gives nothing, while byte 10 is reached through its glyph U+25D9.
std::optional<std::uint8_t> from_unicode(char32_t cp) {
  static const std::array<ReverseEntry, 256> reverse = make_reverse();
  // Finds the first entry whose code point is not below cp, which is a match only if the two are
  // equal.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), cp,
                             [](const ReverseEntry& e, char32_t c) { return e.first < c; });
  // The end test must come first, since a code point above the table's largest, U+266B, leaves
  // nothing to dereference. One that falls in a gap, such as U+20AC, lands on the next entry,
  // U+2190, and is rejected by the comparison.
  if (it == reverse.end() || it->first != cp) return std::nullopt;
  return it->second;
}

Fallback fallback(std::uint8_t ch) { return kFallback[ch]; }

}  // namespace console::cp437
