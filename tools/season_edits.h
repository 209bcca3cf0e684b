#pragma once
// The new-season rollover as the edits of one plan: every live player a year more
// played, the season's figures, fund raiser and paid amounts cleared as the zero-out
// jobs clear them, the league age on the new cut-off date; every live team's standings
// cleared; the charter's cut-off date set.

#include <string>
#include <vector>

#include "db/plan.h"

namespace tools {

struct SeasonEdits {
  std::vector<db::EditRequest> edits;
  std::vector<std::string> problems;  // a record whose YEARS PLAYED is no number, ...
  int players = 0;                    // live players
  int teams = 0;                      // live teams
  int ages_changed = 0;               // players whose league age changes
  int born_after_cutoff = 0;          // players whose league age is left (born later)
};

// The edits for a cut-off date given as MM/DD/YY, a calendar date; nothing is written.
SeasonEdits season_edits(const std::string& data_dir, const std::string& cutoff);

}  // namespace tools
