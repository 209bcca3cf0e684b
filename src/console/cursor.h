#pragma once
// Cursor-based console output: the text cursor, the PRINTTEXT colours, bell and tone.

#include <optional>
#include <string_view>

namespace console {

struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = true;
  int first_line = 6;
  int last_line = 7;
};

const CursorState& cursor();

// Moves the text cursor and sets its visibility and shape; omitted items keep their value.
void SETCURSOR(std::optional<int> row, std::optional<int> col, std::optional<int> visible = {},
               std::optional<int> first_line = {}, std::optional<int> last_line = {});

struct CursorPos {
  int row = 1;
  int col = 1;
};
CursorPos GETCURSOR();

// Colours for PRINTTEXT and CLEARSCREEN (foreground 16..31 blinks).
void SETTEXTCOLOR(int fg, int bg);

// Fills the screen with blanks in the text colours; cursor to row 1, column 1.
void CLEARSCREEN();

// Writes the text at the cursor in the text colours; with end_of_line set the
// cursor then goes to column 1 of the next row.
void PRINTTEXT(std::string_view text, bool end_of_line = false);

// Moves the print position forward to the column with blanks.
void PRINTTAB(int col);

void BELL();

// Sounds a tone; duration in clock ticks of 1/18.2 s.
void TONE(int frequency, float ticks);

}  // namespace console
