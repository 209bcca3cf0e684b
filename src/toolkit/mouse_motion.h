#pragma once
// Mouse motion as arrow keys, for the lists that follow the mouse with their highlight:
// a mouse below the highlighted row is Down, above it Up, and (where a column counts)
// more than a few columns to the side is Right or Left.

#include <optional>

#include "console/key_services.h"

namespace toolkit {

// The scan code of the arrow the mouse's place stands for, seen from the reference
// row (and column, when given: sideways wins over up and down); 0 at the reference.
int motion_arrow(int ref_row, std::optional<int> ref_col = std::nullopt);

// The key with a mouse off the highlighted row made into Up or Down.
console::KeyEvent with_motion(console::KeyEvent key, int highlighted_row);

}  // namespace toolkit
