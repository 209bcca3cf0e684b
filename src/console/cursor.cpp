// The text cursor and cursor-based output in the PRINTTEXT colours.

#include "console/cursor.h"

#include <chrono>

#include "console/screen.h"
#include "console/terminal.h"

namespace console {
namespace {

CursorState g_cursor{};
int g_text_attr = 0x07;

// The PC timer's clock ticks.
constexpr double kTicksPerSecond = 18.2;

}  // namespace

const CursorState& cursor() { return g_cursor; }

void SETCURSOR(std::optional<int> row, std::optional<int> col, std::optional<int> visible,
               std::optional<int> first_line, std::optional<int> last_line) {
  if (row) g_cursor.row = *row;
  if (col) g_cursor.col = *col;
  if (visible) g_cursor.visible = *visible != 0;
  if (first_line) g_cursor.first_line = *first_line;
  if (last_line) g_cursor.last_line = *last_line;
  mark_dirty(0, 0);
}

CursorPos GETCURSOR() { return {g_cursor.row, g_cursor.col}; }

void SETTEXTCOLOR(int fg, int bg) { g_text_attr = MAKEATTR(fg, bg & 7); }

void CLEARSCREEN() {
  for (Cell& cell : screen()) cell = Cell{' ', static_cast<std::uint8_t>(g_text_attr)};
  g_cursor.row = 1;
  g_cursor.col = 1;
  mark_dirty();
}

void PRINTTEXT(std::string_view text, bool end_of_line) {
  for (char ch : text) {
    // A cursor put off the screen writes nothing there but still moves on.
    if (g_cursor.row >= 1 && g_cursor.row <= kRows && g_cursor.col >= 1 && g_cursor.col <= kCols) {
      cell_at(g_cursor.row, g_cursor.col) = Cell{static_cast<std::uint8_t>(ch),
                                                 static_cast<std::uint8_t>(g_text_attr)};
    }
    if (++g_cursor.col > kCols) {
      g_cursor.col = 1;
      if (g_cursor.row < kRows) ++g_cursor.row;
    }
  }
  if (end_of_line) {
    g_cursor.col = 1;
    if (g_cursor.row < kRows) ++g_cursor.row;
  }
  mark_dirty();
}

void PRINTTAB(int col) {
  while (g_cursor.col < col && g_cursor.col < kCols) PRINTTEXT(" ");
}

void BELL() {
  if (Terminal* t = attached_terminal()) t->bell();
}

void TONE(int frequency, float ticks) {
  // What the tone is about is on the screen while it sounds, and the program goes on
  // when it ends.
  present();
  if (Terminal* t = attached_terminal())
    t->tone(frequency, std::chrono::duration<double>(ticks / kTicksPerSecond));
}

}  // namespace console
