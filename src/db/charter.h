#pragma once
// The charter record: opening it with the record counters, and saving the counters.

#include "state/shared_state.h"

namespace db {

// Opens CHARTER.DBR in the data directory (LOADSPEC 0), reads the charter record and
// takes the record counters, capacities, age cut-off date and charter name from it.
// Returns false, with nothing opened, when there is no CHARTER.DBR.
[[nodiscard]] bool OPENCHARTER(state::SharedState& s);

// Copies the record counters and capacities into the charter record image and writes
// the charter record (with the edit stamp); current file and channel are unchanged.
void SAVECOUNTERS(state::SharedState& s);

}  // namespace db
