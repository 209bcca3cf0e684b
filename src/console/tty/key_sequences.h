#pragma once
// What the parts of a terminal's key sequences stand for: the numbers of CSI n ~, the
// final letters of CSI and SS3 keys, the keypad's application-mode keys, and the key
// capabilities of a terminal entry. Plain tables; the input decoder reads the bytes.

#include <optional>
#include <span>
#include <string_view>

#include "console/key_table.h"

namespace console::tty::sequences {

// A key of the key table, by name, with the modifiers the sequence itself implies.
struct Meaning {
  std::string_view key;
  keytable::Modifiers mods;
};

// CSI n ~ (and rxvt's CSI n $, ^, @): the key numbered n.
std::optional<Meaning> tilde_key(int number);

// CSI 1;m X and SS3 X for a final letter X (cursor keys, Home/End, F1..F4, Shift-Tab,
// rxvt's Shift and Ctrl arrows).
std::optional<Meaning> csi_letter_key(char final);
std::optional<Meaning> ss3_letter_key(char final);

// SS3 X of the numeric keypad in application mode: the key a PC types for it with
// Num Lock on (digits, the operators, Enter).
std::optional<Meaning> keypad_key(char final);

// A key capability of a terminal entry and the key it names.
struct Capability {
  std::string_view name;
  Meaning meaning;
};
std::span<const Capability> entry_capabilities();

}  // namespace console::tty::sequences
