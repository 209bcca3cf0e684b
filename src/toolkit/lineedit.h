#pragma once
// The one-line field editor: every typed text of the program is read through it.

#include <string>
#include <string_view>

#include "state/shared_state.h"

namespace toolkit {

// What an edit gives back: the field, always as wide as the initial text, and the key
// text (one character, or NUL + scan code) of the key that ended the edit.
struct LineEditResult {
  std::string text;
  std::string key;
};

// Edits the field `initial` (width = its length, at least 1) in place at (row, col);
// row and col both 0 start it at the text cursor. Ends on Enter (left click), Esc
// (right click), Tab, Shift-Tab, a middle click (NUL + 110) or any extended key the
// editor does not use itself. Reads the mouse flag, and on F1 shows the help through
// st.help_viewer with the help file name and topic.
LineEditResult LINEEDIT(state::SharedState& st, std::string_view initial, int row, int col,
                        int text_attr, int cursor_attr);

}  // namespace toolkit
