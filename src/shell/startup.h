#pragma once
// Start-up: the shared state set up for the run, from the calling program's hand-over
// or, on a start of its own, from KS.INI and the data files.

#include "state/shared_state.h"

namespace shell {

// Sets the start-up items, takes a state handed over by a sibling program if there is
// a valid one (a rejected one is reported), and otherwise reads KS.INI and opens the
// charter and the five other record files itself.
void start_up(state::SharedState& s);

}  // namespace shell
