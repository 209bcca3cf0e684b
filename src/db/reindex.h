#pragma once
// Reindex All Files: the index file and deleted-record list of LEAGUE .. SPONSORS
// rebuilt from their record files, the counters saved in the charter record.

#include <string>

#include "state/shared_state.h"

namespace db {

// Rebuilds LEAGUE, TEAMS, ADULTS, PLAYER and SPONSORS in turn with one progress row each
// (rows 7..11), saves the counters, then enters the main menu (throws base::BackToMenu)
// or, with request code 1, hands control back to the main program.
void REINDEX(state::SharedState& s);

// Entry key (entry length - 2 bytes) of a record image of `file`; any other file number
// than 0..5 is run-time error 39.
std::string INDEXKEY(const state::RecordImage& image, int file);

}  // namespace db
