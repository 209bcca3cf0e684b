#pragma once
// The PC screen's cells and cursor as the Windows console shows them.

#include <windows.h>

#include "console/cursor.h"
#include "console/screen.h"

namespace console::win32 {

// The console cell for a PC cell: the character through CP437, the attribute byte as
// the console's attribute word (the same colour bits). Bit 7 is a bright background
// when blink_mode is 0; a console cannot blink, so with blinking on it is dropped.
CHAR_INFO console_cell(Cell cell, int blink_mode);

// The console's cursor size, a percentage of the cell, for the scan lines the cursor
// covers (0..7 of eight); at least 1.
DWORD cursor_size(const CursorState& cursor);

}  // namespace console::win32
