#pragma once
// The pieces of screen handling that the player jobs share.

#include <string_view>

#include "state/shared_state.h"

namespace batch {

// Blanks the work area (rows 4 to 22) and starts printing at row 5, column 1 in the
// normal text colours.
void clear_work_area(const state::SharedState& st);

// Writes the text on a row in the reverse attribute, blanking in the normal attribute
// what is left of a longer text written there before (its length is kept in `shown`).
void show_over(const state::SharedState& st, std::string_view text, int row, int col, int& shown);

}  // namespace batch
