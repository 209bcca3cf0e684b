// PC cells to console cells.

#include "console/win32/console_cells.h"

#include <algorithm>

#include "base/cp437.h"

namespace console::win32 {

namespace {

// Stateless conversions from the PC's screen cells and cursor to the values the Windows console
// takes.
constexpr int kScanLines = 8;

}  // namespace

CHAR_INFO console_cell(Cell cell, int blink_mode) {
  CHAR_INFO out{};
  const char32_t cp = cell.ch == 0 ? U' ' : base::cp437::to_unicode(cell.ch);
  out.Char.UnicodeChar = static_cast<WCHAR>(cp);
  out.Attributes = static_cast<WORD>(blink_mode != 0 ? cell.attr & 0x7F : cell.attr);
  return out;
}

DWORD cursor_size(const CursorState& cursor) {
  const int first = std::clamp(cursor.first_line, 0, kScanLines - 1);
  // The lower bound is first, so a reversed range such as 6 to 2 still covers one line: 100 / 8
  // gives 12.
  const int last = std::clamp(cursor.last_line, first, kScanLines - 1);
  return static_cast<DWORD>(std::max(1, (last - first + 1) * 100 / kScanLines));
}

}  // namespace console::win32
