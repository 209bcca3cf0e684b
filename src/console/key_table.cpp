// The PC keyboard table and the translation of decoded terminal keys into PC pairs.

#include "console/key_table.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "base/cp437.h"

namespace console::keytable {
namespace {

// Turns keys into the pairs of character and scan code a PC keyboard gives, all from one constant
// table holding four variants of each key: plain, Shift, Ctrl and Alt. A key comes in either as a
// name, looked up in the name tables and by its stem, or as a character, traced back to the key
// that types it. Either way the result is a table entry plus modifiers, from which pair_of picks
// the variant; characters from 128 up bypass the table. Nothing here changes at run time, so calls
// may come in any order and pointers to entries stay valid.
constexpr PcPair kNone{0, 0};

// The zero character marks an extended key, so the scan code must be nonzero or the pair would
// equal kNone.
constexpr PcPair ext(int scan) { return PcPair{0, scan}; }

// A typing key: plain and shifted character, Ctrl character (or none), Alt scan code.
constexpr PcKey typing(std::string_view name, char plain, char shifted, int scan, PcPair ctrl,
                       int alt_scan) {
  // Shift changes the character but not the scan code. A zero alt_scan is stored as kNone, not as
  // ext(0), so the intent of having no Alt variant is explicit.
  return PcKey{name, PcPair{plain, scan}, PcPair{shifted, scan}, ctrl,
               alt_scan ? ext(alt_scan) : kNone};
}

// A letter: Ctrl gives codes 1..26, Alt the extended key of the letter's scan code.
constexpr PcKey letter(std::string_view name, int scan) {
  // The name must start with an ASCII capital, since the other codes are offsets from it: "Q" is
  // 81, so plain gives 113, Shift 81 and Ctrl 17, each with scan code 16, while Alt gives {0, 16}.
  char upper = name[0];
  return PcKey{name, PcPair{upper + 32, scan}, PcPair{upper, scan}, PcPair{upper - 64, scan},
               ext(scan)};
}

// A function key: four extended codes.
constexpr PcKey function(std::string_view name, int plain, int shift, int ctrl, int alt) {
  return PcKey{name, ext(plain), ext(shift), ext(ctrl), ext(alt)};
}

// A grey cursor key: Shift gives the plain code.
constexpr PcKey grey(std::string_view name, int plain, int ctrl, int alt) {
  // With alt 0, as for Center, the Alt variant is absent and pair_of falls back to another one:
  // Alt-Center gives the plain {0, 76}.
  return PcKey{name, ext(plain), ext(plain), ext(ctrl), alt ? ext(alt) : kNone};
}

// Special keys first: a control character looked up by code finds Backspace before
// Ctrl-H and Enter before Ctrl-M.
// clang-format off
constexpr std::array kKeys = {
    PcKey{"Esc", {27, 1}, {27, 1}, {27, 1}, ext(1)},
    PcKey{"Backspace", {8, 14}, {8, 14}, {127, 14}, ext(14)},
    PcKey{"Tab", {9, 15}, ext(15), ext(148), ext(165)},
    PcKey{"Enter", {13, 28}, {13, 28}, {10, 28}, ext(28)},
    PcKey{"Space", {32, 57}, {32, 57}, {32, 57}, {32, 57}},
    letter("Q", 16), letter("W", 17), letter("E", 18), letter("R", 19), letter("T", 20),
    letter("Y", 21), letter("U", 22), letter("I", 23), letter("O", 24), letter("P", 25),
    letter("A", 30), letter("S", 31), letter("D", 32), letter("F", 33), letter("G", 34),
    letter("H", 35), letter("J", 36), letter("K", 37), letter("L", 38), letter("Z", 44),
    letter("X", 45), letter("C", 46), letter("V", 47), letter("B", 48), letter("N", 49),
    letter("M", 50),
    typing("1", '1', '!', 2, kNone, 120), typing("2", '2', '@', 3, ext(3), 121),
    typing("3", '3', '#', 4, kNone, 122), typing("4", '4', '$', 5, kNone, 123),
    typing("5", '5', '%', 6, kNone, 124), typing("6", '6', '^', 7, PcPair{30, 7}, 125),
    typing("7", '7', '&', 8, kNone, 126), typing("8", '8', '*', 9, kNone, 127),
    typing("9", '9', '(', 10, kNone, 128), typing("0", '0', ')', 11, kNone, 129),
    typing("-", '-', '_', 12, PcPair{31, 12}, 130), typing("=", '=', '+', 13, kNone, 131),
    typing("[", '[', '{', 26, PcPair{27, 26}, 26), typing("]", ']', '}', 27, PcPair{29, 27}, 27),
    typing(";", ';', ':', 39, kNone, 39), typing("'", '\'', '"', 40, kNone, 40),
    typing("`", '`', '~', 41, kNone, 41), typing("\\", '\\', '|', 43, PcPair{28, 43}, 43),
    typing(",", ',', '<', 51, kNone, 51), typing(".", '.', '>', 52, kNone, 52),
    typing("/", '/', '?', 53, kNone, 53),
    function("F1", 59, 84, 94, 104), function("F2", 60, 85, 95, 105),
    function("F3", 61, 86, 96, 106), function("F4", 62, 87, 97, 107),
    function("F5", 63, 88, 98, 108), function("F6", 64, 89, 99, 109),
    function("F7", 65, 90, 100, 110), function("F8", 66, 91, 101, 111),
    function("F9", 67, 92, 102, 112), function("F10", 68, 93, 103, 113),
    function("F11", 133, 135, 137, 139), function("F12", 134, 136, 138, 140),
    grey("Home", 71, 119, 151), grey("Up", 72, 141, 152), grey("PgUp", 73, 132, 153),
    grey("Left", 75, 115, 155), grey("Center", 76, 143, 0), grey("Right", 77, 116, 157),
    grey("End", 79, 117, 159), grey("Down", 80, 145, 160), grey("PgDn", 81, 118, 161),
    grey("Ins", 82, 146, 162), grey("Del", 83, 147, 163),
};

// One nonzero half is enough: {0, 3}, Ctrl with the 2 key, is a real key although its character is
// 0. Only kNone counts as absent.
bool exists(PcPair p) { return p.ascii != 0 || p.scan != 0; }

// Ties a name from the library, or the stem of one, to a key name in kKeys and the modifiers the
// name implies. The key must be spelled exactly as in kKeys, or the lookup yields nothing. For
// kpADD, "=" with Shift gives '+', {43, 13}.
struct NamedKey {
  std::string_view name;
  std::string_view key;
  Modifiers mods;
};

// The fields run shift, alt, ctrl, which is the order every positional Modifiers value here relies
// on.
constexpr Modifiers kShift{true, false, false};

// The terminal library's names of the keys it decodes itself.
constexpr std::array kLibraryNames = {
    NamedKey{"KEY_HOME", "Home", {}},       NamedKey{"KEY_END", "End", {}},
    NamedKey{"KEY_UP", "Up", {}},           NamedKey{"KEY_DOWN", "Down", {}},
    NamedKey{"KEY_LEFT", "Left", {}},       NamedKey{"KEY_RIGHT", "Right", {}},
    NamedKey{"KEY_PPAGE", "PgUp", {}},      NamedKey{"KEY_NPAGE", "PgDn", {}},
    NamedKey{"KEY_IC", "Ins", {}},          NamedKey{"KEY_DC", "Del", {}},
    NamedKey{"KEY_BACKSPACE", "Backspace", {}}, NamedKey{"KEY_ENTER", "Enter", {}},
    NamedKey{"KEY_FIND", "Home", {}},       NamedKey{"KEY_SELECT", "End", {}},
    NamedKey{"KEY_A1", "Home", {}},         NamedKey{"KEY_A3", "PgUp", {}},
    NamedKey{"KEY_B2", "Center", {}},       NamedKey{"KEY_C1", "End", {}},
    NamedKey{"KEY_C3", "PgDn", {}},         NamedKey{"KEY_BTAB", "Tab", kShift},
    NamedKey{"KEY_SHOME", "Home", kShift},  NamedKey{"KEY_SEND", "End", kShift},
    NamedKey{"KEY_SR", "Up", kShift},       NamedKey{"KEY_SF", "Down", kShift},
    NamedKey{"KEY_SLEFT", "Left", kShift},  NamedKey{"KEY_SRIGHT", "Right", kShift},
    NamedKey{"KEY_SPREVIOUS", "PgUp", kShift}, NamedKey{"KEY_SNEXT", "PgDn", kShift},
    NamedKey{"KEY_SIC", "Ins", kShift},     NamedKey{"KEY_SDC", "Del", kShift},
};

// Stems of the extended names (kEND5 = End with modifier parameter 5; kEND alone is Shift).
constexpr std::array kExtendedStems = {
    NamedKey{"kHOM", "Home", {}}, NamedKey{"kEND", "End", {}},   NamedKey{"kUP", "Up", {}},
    NamedKey{"kDN", "Down", {}},  NamedKey{"kLFT", "Left", {}},  NamedKey{"kRIT", "Right", {}},
    NamedKey{"kPRV", "PgUp", {}}, NamedKey{"kNXT", "PgDn", {}},  NamedKey{"kIC", "Ins", {}},
    NamedKey{"kDC", "Del", {}},
};

// The keys of the numeric keypad in application mode, named by the library.
constexpr std::array kKeypadNames = {
    NamedKey{"kpADD", "=", kShift}, NamedKey{"kpSUB", "-", {}}, NamedKey{"kpMUL", "8", kShift},
    NamedKey{"kpDIV", "/", {}},     NamedKey{"kpDOT", ".", {}}, NamedKey{"kpCMA", ",", {}},
    NamedKey{"kpZRO", "0", {}},
};
// clang-format on

std::optional<PcPair> pair_by_name(std::string_view key, Modifiers mods) {
  const PcKey* k = find(key);
  if (k == nullptr) return std::nullopt;
  return pair_of(*k, mods);
}

// The result points into kKeys rather than at the name passed in, so the name may be a temporary,
// as in function_key.
std::optional<HeldKey> held(std::string_view key, Modifiers mods) {
  const PcKey* k = find(key);
  if (k == nullptr) return std::nullopt;
  return HeldKey{k, mods};
}

// "KEY_F(n)": F13 and up are F1..F12 with Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift.
std::optional<HeldKey> function_key(std::string_view number) {
  int n = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
  // The whole text must be a number: empty text or trailing characters are refused. 72 is the
  // limit because six groups of twelve keys are defined, which also keeps the index into kGroups
  // in range.
  if (ec != std::errc{} || end != number.data() + number.size() || n < 1 || n > 72) {
    return std::nullopt;
  }
  constexpr std::array<Modifiers, 6> kGroups = {Modifiers{},
                                                Modifiers{true, false, false},
                                                Modifiers{false, false, true},
                                                Modifiers{true, false, true},
                                                Modifiers{false, true, false},
                                                Modifiers{true, true, false}};
  // Counting from zero splits the number into key and group: 15 gives 14, so F3 in group 1, Shift;
  // 72 gives 71, so F12 in group 5, Alt-Shift.
  std::string base = "F" + std::to_string((n - 1) % 12 + 1);
  return held(base, kGroups[(n - 1) / 12]);
}

std::optional<HeldKey> extended_name(std::string_view name) {
  for (const NamedKey& stem : kExtendedStems) {
    if (!name.starts_with(stem.name)) continue;
    std::string_view rest = name.substr(stem.name.size());
    if (rest.empty()) return held(stem.key, kShift);
    // Only one digit from 2 to 8 is taken, so kEND5 is Ctrl-End while kEND9 matches nothing.
    // extended_keynames lists the same range; change both together.
    if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '8') {
      return held(stem.key, from_xterm_parameter(rest[0] - '0'));
    }
  }
  return std::nullopt;
}

// The key whose variant (plain, then shifted, then Ctrl) types this ASCII code.
const PcKey* key_typing(int code) {
  // The code must not be 0: extended keys have character 0, so the first pass would stop at F1.
  // Within a pass table order decides: 10 is found only in the Ctrl pass, where Enter comes before
  // J.
  for (const PcKey& k : kKeys) {
    if (k.plain.ascii == code) return &k;
  }
  for (const PcKey& k : kKeys) {
    if (k.shift.ascii == code) return &k;
  }
  for (const PcKey& k : kKeys) {
    if (k.ctrl.ascii == code) return &k;
  }
  return nullptr;
}

// Which variant of the key types the code: plain, shifted or with Ctrl.
Modifiers variant_typing(const PcKey& key, int code) {
  if (key.plain.ascii == code) return {};
  if (key.shift.ascii == code) return Modifiers{true, false, false};
  // Ctrl is assumed, not checked, so the key must be one that key_typing returned for this same
  // code.
  return Modifiers{false, false, true};
}

}  // namespace

Modifiers from_xterm_parameter(int parameter) {
  if (parameter < 2) return {};
  // One less than the parameter is a bit set: 1 Shift, 2 Alt, 4 Ctrl. Parameter 6 gives 5, Shift
  // with Ctrl. Higher bits are ignored.
  int bits = parameter - 1;
  return Modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

std::span<const PcKey> keys() { return kKeys; }

// Matching is exact and case-sensitive; an unknown name gives null.
const PcKey* find(std::string_view name) {
  for (const PcKey& k : kKeys) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

std::optional<PcPair> pair_of(const PcKey& key, Modifiers mods) {
  // Alt wins over Ctrl, and Ctrl over Shift. A variant the key lacks is passed over instead of
  // failing: Ctrl-1 has none and gives the plain {49, 2}, and Ctrl-Shift-1 gives '!'.
  if (mods.alt && exists(key.alt)) return key.alt;
  if (mods.ctrl && exists(key.ctrl)) return key.ctrl;
  if (mods.shift && exists(key.shift)) return key.shift;
  if (exists(key.plain)) return key.plain;
  return std::nullopt;
}

std::optional<HeldKey> key_for_keyname(std::string_view name) {
  for (const NamedKey& n : kLibraryNames) {
    if (n.name == name) return held(n.key, n.mods);
  }
  for (const NamedKey& n : kKeypadNames) {
    if (n.name == name) return held(n.key, n.mods);
  }
  constexpr std::string_view kF = "KEY_F(";
  if (name.starts_with(kF) && name.ends_with(")")) {
    // The opening and closing texts cannot overlap, so the length never drops below zero.
    // "KEY_F(5)" leaves "5"; "KEY_F()" leaves empty text, which function_key refuses.
    return function_key(name.substr(kF.size(), name.size() - kF.size() - 1));
  }
  return extended_name(name);
}

// Gives eight names for each stem, the bare one and those with 2 to 8, then the keypad names: 87
// in all, each of which key_for_keyname resolves.
std::vector<std::string> extended_keynames() {
  std::vector<std::string> names;
  for (const NamedKey& stem : kExtendedStems) {
    names.emplace_back(stem.name);
    for (char parameter = '2'; parameter <= '8'; ++parameter) {
      names.push_back(std::string(stem.name) + parameter);
    }
  }
  for (const NamedKey& n : kKeypadNames) names.emplace_back(n.name);
  return names;
}

std::optional<HeldKey> key_for_char(char32_t ch) {
  if (ch >= 128) return std::nullopt;
  // NUL is answered before the search, which would take it for F1; it is Ctrl with the 2 key.
  if (ch == 0) return HeldKey{find("2"), Modifiers{false, false, true}};
  const PcKey* key = key_typing(static_cast<int>(ch));
  if (key == nullptr) return std::nullopt;
  return HeldKey{key, variant_typing(*key, static_cast<int>(ch))};
}

std::optional<PcPair> pair_for_char(char32_t ch, bool alt) {
  if (ch >= 128) {
    // Such characters get their code page 437 byte with scan code 0, and alt has no effect on
    // them. One without a byte there gives no pair.
    auto byte = base::cp437::from_unicode(ch);
    if (!byte) return std::nullopt;
    return PcPair{*byte, 0};
  }
  // Ctrl-@ (Ctrl-Space, Ctrl-2) is the extended key NUL of the 2 key.
  if (ch == 0) return alt ? pair_by_name("2", Modifiers{false, true, false}) : find("2")->ctrl;
  const PcKey* key = key_typing(static_cast<int>(ch));
  if (key == nullptr) return std::nullopt;
  Modifiers mods = variant_typing(*key, static_cast<int>(ch));
  // Alt is added to the modifiers the character itself implies, and pair_of prefers it, so 'a' and
  // 'A' with Alt both give {0, 30}.
  mods.alt = alt;
  return pair_of(*key, mods);
}

}  // namespace console::keytable
