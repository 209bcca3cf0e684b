#pragma once
// Tagging by condition in the tag browser: the condition asked for in a window over the
// list, then every listed record tested.

#include <optional>
#include <vector>

#include "state/shared_state.h"

namespace globaledit {

// Asks for a field (F2 shows the list of the fields), a comparison and a value of the
// current file, then reads each of the records and says whether it meets the condition:
// one flag per record, in the same order. Nothing when the user gave it up (Esc, or an
// empty field number); the screen is put back either way.
std::optional<std::vector<bool>> tag_by_condition(state::SharedState& st,
                                                  const std::vector<int>& records);

}  // namespace globaledit
