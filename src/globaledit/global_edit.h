#pragma once
// The global edit: one field set to one new value in every record the user tags.

#include "state/shared_state.h"

namespace globaledit {

// The job behind the five global edits; the current file is selected already
// (SELECTFILE). Every way out enters the main menu.
void global_edit(state::SharedState& state);

}  // namespace globaledit
