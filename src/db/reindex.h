#pragma once
// Reindex All Files: the index file and deleted-record list of LEAGUE .. SPONSORS
// rebuilt from their record files, the counters saved in the charter record.

#include <string>
#include <vector>

#include "base/control.h"
#include "state/shared_state.h"

namespace db {

// How Reindex All Files ends: the way back to the main menu, told apart from the others
// so that the job runner can hand control back to a calling program that asked for the
// reindex (request code 1).
struct Reindexed : base::BackToMenu {};

// Rebuilds LEAGUE, TEAMS, ADULTS, PLAYER and SPONSORS in turn with one progress row each
// (rows 7..11), saves the counters, then enters the main menu (throws Reindexed).
void REINDEX(state::SharedState& s);

// Entry key (entry length - 2 bytes) of a record image of `file`; any other file number
// than 0..5 is run-time error 39.
std::string INDEXKEY(const state::RecordImage& image, int file);

// The fields of a file's index key, in key order (the sort orders of PLAYER and ADULTS
// rearrange the same fields).
std::vector<int> index_key_fields(int file);

}  // namespace db
