#pragma once
// Setting the fees due of every player from a schedule of up to three age groups.

#include "state/shared_state.h"

namespace batch {

// The "Change Player FEES due" job: asks for the schedule, confirms it, then sets DUES
// (and recalculates OWES) of each live player whose league age falls in a group.
void change_fees(state::SharedState& st);

}  // namespace batch
