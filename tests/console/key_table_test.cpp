// The PC key table and the translation of decoded terminal keys into PC pairs.

#include "console/key_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::keytable::pair_for_char;
using console::keytable::PcPair;

// The pair a terminal key name gives, through the key and its modifiers.
std::optional<PcPair> pair_for_keyname(std::string_view name) {
  // The lookup yields a key together with modifiers, or nothing for a name it does not know. That
  // empty result has to be passed on before k is dereferenced.
  auto k = console::keytable::key_for_keyname(name);
  if (!k) return std::nullopt;
  return console::keytable::pair_of(*k->key, k->mods);
}

// Comparing text instead of the optionals lets a missing pair show up as "none" in the failure
// message, and an empty optional is never dereferenced.
std::string show(const std::optional<PcPair>& p) {
  if (!p) return "none";
  return "(" + std::to_string(p->ascii) + "," + std::to_string(p->scan) + ")";
}

TEST(KeyTable, LibraryKeyNamesGiveThePcPairs) {
  struct Case {
    const char* name;
    PcPair pair;
  };
  // Function key numbers run on in blocks of twelve, one block for each set of modifiers.
  // KEY_F(13) is the first key of the second block and gives 84; KEY_F(40) is 36 + 4, the fourth
  // key of its block, and gives 97, three above the 94 of KEY_F(25). A digit at the end of a name
  // is the xterm modifier parameter: kEND5 is Ctrl and gives 117, kEND3 is Alt and gives 159.
  // kEND7 holds both and gives 159 too, so Alt wins over Ctrl.
  const Case cases[] = {
      {"KEY_F(1)", {0, 59}},   {"KEY_F(10)", {0, 68}},     {"KEY_F(12)", {0, 134}},
      {"KEY_F(13)", {0, 84}},  {"KEY_F(25)", {0, 94}},     {"KEY_F(55)", {0, 110}},
      {"KEY_F(58)", {0, 113}}, {"KEY_F(40)", {0, 97}},     {"KEY_HOME", {0, 71}},
      {"KEY_END", {0, 79}},    {"KEY_FIND", {0, 71}},      {"KEY_SELECT", {0, 79}},
      {"KEY_UP", {0, 72}},     {"KEY_DOWN", {0, 80}},      {"KEY_LEFT", {0, 75}},
      {"KEY_RIGHT", {0, 77}},  {"KEY_PPAGE", {0, 73}},     {"KEY_NPAGE", {0, 81}},
      {"KEY_IC", {0, 82}},     {"KEY_DC", {0, 83}},        {"KEY_BTAB", {0, 15}},
      {"KEY_SLEFT", {0, 75}},  {"KEY_BACKSPACE", {8, 14}}, {"KEY_ENTER", {13, 28}},
      {"kEND5", {0, 117}},     {"kHOM5", {0, 119}},        {"kEND3", {0, 159}},
      {"kEND", {0, 79}},       {"kUP5", {0, 141}},         {"kDN3", {0, 160}},
      {"kLFT5", {0, 115}},     {"kRIT5", {0, 116}},        {"kNXT5", {0, 118}},
      {"kPRV5", {0, 132}},     {"kDC5", {0, 147}},         {"kIC3", {0, 162}},
      {"kEND7", {0, 159}},     {"kpADD", {'+', 13}},       {"kpZRO", {'0', 11}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(pair_for_keyname(c.name)), show(c.pair)) << c.name;
  }
  // These must give no pair at all: names that are not keys, function key numbers outside the
  // table, and endings that are no digit or lie beyond the parameter 8.
  for (const char* other : {"KEY_MOUSE", "KEY_RESIZE", "KEY_F(0)", "KEY_F(99)", "KEY_F(x)", "kEND9",
                            "kENDx", "UNKNOWN KEY", ""}) {
    EXPECT_FALSE(pair_for_keyname(other).has_value()) << other;
  }
}

TEST(KeyTable, CharactersAndAltCharacters) {
  struct Case {
    char32_t ch;
    bool alt;
    PcPair pair;
  };
  // With Alt the ascii half of a key's pair becomes 0 and the scan code tells the key, so 'm' and
  // 'M' both give (0,50). Line feed keeps its own code 10 but takes the scan code of Enter, 28,
  // and 127 likewise takes the 14 of Backspace. An accented letter has a PC character code but no
  // key, so its scan code is 0 and Alt changes nothing.
  const Case cases[] = {
      {'a', false, {'a', 30}},       {'A', false, {'A', 30}},      {'m', true, {0, 50}},
      {'M', true, {0, 50}},          {'t', true, {0, 20}},         {'l', true, {0, 38}},
      {'1', true, {0, 120}},         {'=', true, {0, 131}},        {3, false, {3, 46}},
      {19, false, {19, 31}},         {15, false, {15, 24}},        {25, false, {25, 21}},
      {24, false, {24, 45}},         {8, false, {8, 14}},          {127, false, {127, 14}},
      {9, false, {9, 15}},           {13, false, {13, 28}},        {10, false, {10, 28}},
      {27, false, {27, 1}},          {27, true, {0, 1}},           {0, false, {0, 3}},
      {' ', false, {' ', 57}},       {'~', false, {'~', 41}},      {'"', false, {'"', 40}},
      {U'\u00E9', false, {0x82, 0}}, {U'\u00E9', true, {0x82, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(pair_for_char(c.ch, c.alt)), show(c.pair))
        << "char " << static_cast<int>(c.ch) << (c.alt ? " with Alt" : "");
  }
  // A character outside the PC character set gives no pair, not a substitute.
  EXPECT_FALSE(pair_for_char(U'\u4E00', false).has_value());
  EXPECT_FALSE(pair_for_char(0x85, false).has_value());  // a C1 control, not a PC character
}

TEST(KeyTable, EveryPrintableAsciiCharacterIsOnAKey) {
  // The range is 32 to 126; 127 is a control character. A scan code of 0 would mean a character
  // without a key, as with the accented letter above.
  for (char32_t ch = 32; ch < 127; ++ch) {
    auto p = pair_for_char(ch, false);
    ASSERT_TRUE(p.has_value()) << static_cast<char>(ch);
    EXPECT_EQ(p->ascii, static_cast<int>(ch));
    EXPECT_NE(p->scan, 0) << static_cast<char>(ch);
  }
}

TEST(KeyTable, XtermModifierParameter) {
  using console::keytable::from_xterm_parameter;
  // The parameter is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4. So 5 - 1 = 4 is Ctrl alone, 3 - 1
  // = 2 is Alt alone, 8 - 1 = 7 is all three, and 1 is none.
  auto m = from_xterm_parameter(5);
  EXPECT_TRUE(m.ctrl && !m.alt && !m.shift);
  m = from_xterm_parameter(3);
  EXPECT_TRUE(!m.ctrl && m.alt && !m.shift);
  m = from_xterm_parameter(8);
  EXPECT_TRUE(m.ctrl && m.alt && m.shift);
  m = from_xterm_parameter(1);
  EXPECT_TRUE(!m.ctrl && !m.alt && !m.shift);
}

}  // namespace
