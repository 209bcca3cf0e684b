// The meanings of the parts of terminals' key sequences.

#include "console/tty/key_sequences.h"

#include <array>

namespace console::tty::sequences {
namespace {

// Translates the number or final letter of a key sequence into a key name and modifiers by
// scanning constant tables. Each lookup is tied to its own table, since a letter means different
// things by context: 'a' is Shift-Up after CSI but Ctrl-Up after SS3. A value without a row gives
// nullopt, which leaves the decision to the caller. No state is kept, so the lookups can be called
// in any order.
constexpr keytable::Modifiers kShift{true, false, false};
// The flags are set by position, Shift first and Ctrl third, so reordering the fields of
// keytable::Modifiers would change what both constants mean without an error.
constexpr keytable::Modifiers kCtrl{false, false, true};

// The numbers have gaps (16 and 22, for example) and some keys have two, as 1 and 7 are both Home,
// so a number is searched for rather than used as an index.
struct Numbered {
  int number;
  Meaning meaning;
};

// xterm, VT220 and the Linux console number their editing and function keys alike;
// 25..34 are what the Linux console and rxvt send for Shift-F3..Shift-F10 (their
// Shift-F1 and Shift-F2 are F11 and F12).
// clang-format off
constexpr std::array kTildeKeys = {
    Numbered{1, {"Home", {}}},    Numbered{2, {"Ins", {}}},     Numbered{3, {"Del", {}}},
    Numbered{4, {"End", {}}},     Numbered{5, {"PgUp", {}}},    Numbered{6, {"PgDn", {}}},
    Numbered{7, {"Home", {}}},    Numbered{8, {"End", {}}},     Numbered{11, {"F1", {}}},
    Numbered{12, {"F2", {}}},     Numbered{13, {"F3", {}}},     Numbered{14, {"F4", {}}},
    Numbered{15, {"F5", {}}},     Numbered{17, {"F6", {}}},     Numbered{18, {"F7", {}}},
    Numbered{19, {"F8", {}}},     Numbered{20, {"F9", {}}},     Numbered{21, {"F10", {}}},
    Numbered{23, {"F11", {}}},    Numbered{24, {"F12", {}}},    Numbered{25, {"F3", kShift}},
    Numbered{26, {"F4", kShift}}, Numbered{28, {"F5", kShift}}, Numbered{29, {"F6", kShift}},
    Numbered{31, {"F7", kShift}}, Numbered{32, {"F8", kShift}}, Numbered{33, {"F9", kShift}},
    Numbered{34, {"F10", kShift}},
};

// Case matters in final: 'A' and 'a' are separate rows with different modifiers.
struct Lettered {
  char final;
  Meaning meaning;
};

constexpr std::array kCsiLetters = {
    Lettered{'A', {"Up", {}}},     Lettered{'B', {"Down", {}}},   Lettered{'C', {"Right", {}}},
    Lettered{'D', {"Left", {}}},   Lettered{'H', {"Home", {}}},   Lettered{'F', {"End", {}}},
    Lettered{'P', {"F1", {}}},     Lettered{'Q', {"F2", {}}},     Lettered{'R', {"F3", {}}},
    Lettered{'S', {"F4", {}}},     Lettered{'Z', {"Tab", kShift}},
    // rxvt: Shift with the arrows.
    Lettered{'a', {"Up", kShift}}, Lettered{'b', {"Down", kShift}},
    Lettered{'c', {"Right", kShift}}, Lettered{'d', {"Left", kShift}},
};

// No letter here is also in kKeypad, so an SS3 letter gets the same answer whichever of the two
// tables is asked first; a new row must keep them apart.
constexpr std::array kSs3Letters = {
    Lettered{'A', {"Up", {}}},    Lettered{'B', {"Down", {}}},  Lettered{'C', {"Right", {}}},
    Lettered{'D', {"Left", {}}},  Lettered{'H', {"Home", {}}},  Lettered{'F', {"End", {}}},
    Lettered{'P', {"F1", {}}},    Lettered{'Q', {"F2", {}}},    Lettered{'R', {"F3", {}}},
    Lettered{'S', {"F4", {}}},
    // rxvt: Ctrl with the arrows.
    Lettered{'a', {"Up", kCtrl}}, Lettered{'b', {"Down", kCtrl}},
    Lettered{'c', {"Right", kCtrl}}, Lettered{'d', {"Left", kCtrl}},
};

// The keypad's centre key (CSI E, CSI G, SS3 E) is counted with the keypad: 5.
constexpr std::array kKeypad = {
    Lettered{'p', {"0", {}}},      Lettered{'q', {"1", {}}},      Lettered{'r', {"2", {}}},
    Lettered{'s', {"3", {}}},      Lettered{'t', {"4", {}}},      Lettered{'u', {"5", {}}},
    Lettered{'v', {"6", {}}},      Lettered{'w', {"7", {}}},      Lettered{'x', {"8", {}}},
    Lettered{'y', {"9", {}}},      Lettered{'n', {".", {}}},      Lettered{'l', {",", {}}},
    Lettered{'j', {"8", kShift}},  Lettered{'k', {"=", kShift}},  Lettered{'m', {"-", {}}},
    Lettered{'o', {"/", {}}},      Lettered{'X', {"=", {}}},      Lettered{'M', {"Enter", {}}},
    Lettered{'E', {"5", {}}},
};

// Different capabilities may give one key: kb2, kp5 and kbeg all mean 5.
constexpr std::array kCapabilities = {
    Capability{"kf1", {"F1", {}}},      Capability{"kf2", {"F2", {}}},
    Capability{"kf3", {"F3", {}}},      Capability{"kf4", {"F4", {}}},
    Capability{"kf5", {"F5", {}}},      Capability{"kf6", {"F6", {}}},
    Capability{"kf7", {"F7", {}}},      Capability{"kf8", {"F8", {}}},
    Capability{"kf9", {"F9", {}}},      Capability{"kf10", {"F10", {}}},
    Capability{"kf11", {"F11", {}}},    Capability{"kf12", {"F12", {}}},
    Capability{"khome", {"Home", {}}},  Capability{"kend", {"End", {}}},
    Capability{"kfnd", {"Home", {}}},   Capability{"kslt", {"End", {}}},
    Capability{"kcuu1", {"Up", {}}},    Capability{"kcud1", {"Down", {}}},
    Capability{"kcub1", {"Left", {}}},  Capability{"kcuf1", {"Right", {}}},
    Capability{"kpp", {"PgUp", {}}},    Capability{"knp", {"PgDn", {}}},
    Capability{"kich1", {"Ins", {}}},   Capability{"kdch1", {"Del", {}}},
    Capability{"kcbt", {"Tab", kShift}}, Capability{"kri", {"Up", kShift}},
    Capability{"kind", {"Down", kShift}}, Capability{"kent", {"Enter", {}}},
    Capability{"ka1", {"7", {}}},       Capability{"ka2", {"8", {}}},
    Capability{"ka3", {"9", {}}},       Capability{"kb1", {"4", {}}},
    Capability{"kb2", {"5", {}}},       Capability{"kb3", {"6", {}}},
    Capability{"kc1", {"1", {}}},       Capability{"kc2", {"2", {}}},
    Capability{"kc3", {"3", {}}},       Capability{"kp5", {"5", {}}},
    Capability{"kbeg", {"5", {}}},
};
// clang-format on

template <typename Table>
std::optional<Meaning> by_letter(const Table& table, char final) {
  // Table is a template parameter because the arrays differ in length and so in type. The first
  // matching row wins, so a duplicate letter further down would have no effect.
  for (const Lettered& l : table) {
    if (l.final == final) return l.meaning;
  }
  return std::nullopt;
}

}  // namespace

// For example, 25 gives F3 with Shift, while 22 matches no row and gives nullopt, as do zero and
// negative numbers.
std::optional<Meaning> tilde_key(int number) {
  for (const Numbered& n : kTildeKeys) {
    if (n.number == number) return n.meaning;
  }
  return std::nullopt;
}

std::optional<Meaning> csi_letter_key(char final) { return by_letter(kCsiLetters, final); }

std::optional<Meaning> ss3_letter_key(char final) { return by_letter(kSs3Letters, final); }

// Some operators come back as the key and Shift that type them on a US keyboard: 'j' gives 8 with
// Shift, the asterisk.
std::optional<Meaning> keypad_key(char final) { return by_letter(kKeypad, final); }

// The span points at the constant table itself, so it stays valid for the whole run.
std::span<const Capability> entry_capabilities() { return kCapabilities; }

}  // namespace console::tty::sequences
