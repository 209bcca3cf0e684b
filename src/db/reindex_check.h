#pragma once
// The program's own check of the index files and deleted-record lists a reindex wrote.

#include "state/shared_state.h"

namespace db {

// Checks the indexes and deleted-record lists of the data directory against the records;
// any problem goes into the change log and one message box.
void check_reindexed(state::SharedState& s);

}  // namespace db
