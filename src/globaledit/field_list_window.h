#pragma once
// The field list on the screen: the lines of the printed field list in a window that
// pages, for a user without a printer.

#include <string>
#include <vector>

#include "state/shared_state.h"

namespace globaledit {

// The printed list's lines for the current file (heading, empty line, the two columns
// of fields, empty line), with the columns closer together so that a line fits the
// window's 78 columns: a field's number and label at 1 and 40, its length at 27 and 66.
std::vector<std::string> field_list_lines(const state::SharedState& state);

// Shows those lines in a framed window: PgUp/PgDn page, Up/Down scroll one line,
// Home/End go to the first and last page, Esc (or a right click) closes it and puts
// the screen back.
void show_field_list(state::SharedState& state);

}  // namespace globaledit
