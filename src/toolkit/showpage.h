#pragma once
// One screen page of the record form.

#include "state/shared_state.h"

namespace toolkit {

// Clears rows 4..25 with the page indicator on row 2, then writes every field the file's
// specification places on the page (0 = first) as its label in label_attr followed by
// its value, formatted by type, in value_attr, from the record image of the file.
void SHOWPAGE(state::SharedState& st, int file, int page, int label_attr, int value_attr);

}  // namespace toolkit
