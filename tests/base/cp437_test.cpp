// The CP437 table: glyphs for the bytes the screens use, the way back, and their UTF-8.

#include "base/cp437.h"

#include <gtest/gtest.h>

namespace {

using base::cp437::from_unicode;
using base::cp437::to_unicode;
using base::cp437::to_utf8;

TEST(Cp437, GlyphsOfControlCodesLinesShadesAndLetters) {
  struct Case {
    int byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x18, U'\u2191'}, {0x19, U'\u2193'},
      {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {'A', U'A'},       {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB2, U'\u2593'}, {0xB3, U'\u2502'},
      {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDA, U'\u250C'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(to_unicode(c.byte), c.glyph) << "byte " << c.byte;
}

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    auto back = from_unicode(to_unicode(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << "byte " << b;
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(from_unicode(U' '), 32);  // the blank, not the NUL that also shows as one
  EXPECT_FALSE(from_unicode(U'\u4E00').has_value());
}

TEST(Cp437, Utf8IsTheGlyphsEncoding) {
  EXPECT_EQ(to_utf8('A'), "A");
  EXPECT_EQ(to_utf8(0x00), " ");
  EXPECT_EQ(to_utf8(0x82), "\xc3\xa9");      // e acute, two bytes
  EXPECT_EQ(to_utf8(0xC9), "\xe2\x95\x94");  // the double top-left corner, three
}

}  // namespace
