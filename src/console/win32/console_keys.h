#pragma once
// A key event of the Windows console as the PC pair the program reads: the event's
// scan code, character and shift state through the PC keyboard table.

#include <windows.h>

#include <optional>

#include "console/key_table.h"

namespace console::win32 {

// The pair for a key going down; none for key releases, lone modifier keys and
// the empty events some terminals' keys arrive as (no scan code, no character).
std::optional<keytable::PcPair> pc_pair(const KEY_EVENT_RECORD& key);

}  // namespace console::win32
