#pragma once
// The PC keyboard as one table: each key's (ASCII, scan) pair and those of its Shift,
// Ctrl and Alt variants, and the translation of terminal key names and characters
// (ESC before a key for Alt) into those pairs.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console::keytable {

// The PC pair: ASCII code (0 for an extended key) and scan code.
struct PcPair {
  int ascii = 0;
  int scan = 0;
  friend bool operator==(const PcPair&, const PcPair&) = default;
};

// One key of the PC keyboard; a variant of {0, 0} does not exist.
struct PcKey {
  std::string_view name;  // "F1", "Home", "A", "1", "Tab", ...
  PcPair plain;
  PcPair shift;
  PcPair ctrl;
  PcPair alt;
};

// Modifier keys held with a key.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The xterm modifier parameter (CSI 1;5F: 5) as modifiers: value - 1 is a bit set of
// Shift 1, Alt 2, Ctrl 4. Values below 2 mean no modifier.
Modifiers from_xterm_parameter(int parameter);

// The whole table.
std::span<const PcKey> keys();

// The key of that name, or null.
const PcKey* find(std::string_view name);

// The pair a key gives with modifiers held: Alt wins over Ctrl, Ctrl over Shift; a
// variant the PC keyboard lacks falls back to the next weaker one.
std::optional<PcPair> pair_of(const PcKey& key, Modifiers mods);

// A key of the table with the modifiers held.
struct HeldKey {
  const PcKey* key = nullptr;
  Modifiers mods;
};

// The key for a terminal key name, with its modifiers, so that an ESC before it can
// still add Alt: "KEY_HOME", "KEY_F(58)" (F13.. are the Shift, Ctrl, Ctrl-Shift, Alt
// variants of F1..F12), "KEY_BTAB", the extended names "kEND5", "kUP3", "kDC5", ...
// None for names that are not PC keys (KEY_MOUSE, KEY_RESIZE, unknown).
std::optional<HeldKey> key_for_keyname(std::string_view name);

// The extended key names of terminal entries that key_for_keyname knows ("kUP3",
// "kEND", "kpADD", ...), for looking them up in an entry.
std::vector<std::string> extended_keynames();

// The key whose plain, shifted or Ctrl variant types this ASCII code, with the
// modifiers of that variant (for terminals that report keys by character code).
std::optional<HeldKey> key_for_char(char32_t ch);

// The pair for a character typed, Unicode; alt when it came right after ESC.
// Characters outside the PC character set give none.
std::optional<PcPair> pair_for_char(char32_t ch, bool alt);

}  // namespace console::keytable
