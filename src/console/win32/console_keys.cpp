// Console key events to PC pairs.

#include "console/win32/console_keys.h"

#include "base/cp437.h"

namespace console::win32 {

namespace {

bool is_modifier(WORD vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
  }
}

keytable::Modifiers modifiers_of(DWORD state) {
  keytable::Modifiers mods;
  mods.shift = (state & SHIFT_PRESSED) != 0;
  mods.ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  mods.alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  return mods;
}

// The key of the PC keyboard with this scan code: one that types a character when the
// event has one, else an extended one (the keypad shares its codes with the grey keys).
const keytable::PcKey* key_of_scan(int scan, bool has_char) {
  const keytable::PcKey* found = nullptr;
  for (const keytable::PcKey& key : keytable::keys()) {
    if (key.plain.scan != scan) continue;
    if ((key.plain.ascii == 0) != has_char) return &key;
    if (found == nullptr) found = &key;
  }
  return found;
}

// The character in the PC character set, or none.
std::optional<int> pc_char(wchar_t ch) {
  if (ch == 0) return std::nullopt;
  if (ch < 0x80) return static_cast<int>(ch);
  const auto byte = base::cp437::from_unicode(static_cast<char32_t>(ch));
  if (!byte) return std::nullopt;
  return static_cast<int>(*byte);
}

}  // namespace

std::optional<keytable::PcPair> pc_pair(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown || is_modifier(key.wVirtualKeyCode)) return std::nullopt;
  const int scan = key.wVirtualScanCode;
  const std::optional<int> ch = pc_char(key.uChar.UnicodeChar);
  if (scan == 0 && !ch) return std::nullopt;
  keytable::Modifiers mods = modifiers_of(key.dwControlKeyState);
  // AltGr is Ctrl and the right Alt together, and gives a character of its own.
  const bool alt_gr = (key.dwControlKeyState & RIGHT_ALT_PRESSED) != 0 &&
                      (key.dwControlKeyState & LEFT_CTRL_PRESSED) != 0 && ch;
  if (alt_gr) mods = {};
  const keytable::PcKey* pc = key_of_scan(scan, ch.has_value());
  const std::optional<keytable::PcPair> table = pc != nullptr ? keytable::pair_of(*pc, mods)
                                                              : std::nullopt;
  // An extended code of the PC keyboard (Alt-X, Shift-Tab, Ctrl-Up, F1) comes from the
  // table; a character comes as the keyboard layout typed it.
  const bool held = mods.alt || mods.ctrl || mods.shift;
  if (table && table->ascii == 0 && (held || !ch)) return table;
  if (ch) return keytable::PcPair{*ch, scan};
  if (table) return table;
  return keytable::PcPair{0, scan};
}

}  // namespace console::win32
