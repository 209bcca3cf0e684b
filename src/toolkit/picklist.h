#pragma once
// The pick list: a framed list of choices picked with the arrow keys, Home, End, the
// first character of an item, or the mouse.

#include <string>
#include <vector>

#include "state/shared_state.h"

namespace toolkit {

// Draws items[1..n] from (top, left) in a box, with items[0] (when not empty and top > 1)
// as the heading on its top edge; items 1..n are padded with blanks to the longest item,
// in place. With ask 0 only draws and returns `selection` unchanged; otherwise lets the
// user choose, starting on `selection`, and returns 1..n for a choice (that item's
// trailing blanks removed again), 0 for Esc or a right click, n + 1 for Alt-M. F1 shows
// the help through st.help_viewer. On return the text colours are exit_fg on exit_bg and
// the cursor is visible; the box stays on the screen.
int PICKLIST(state::SharedState& st, std::vector<std::string>& items, int top, int left,
             int exit_fg, int exit_bg, int selection, int n, int ask, int mouse, int item_attr,
             int highlight_attr, int prompt_attr);

}  // namespace toolkit
