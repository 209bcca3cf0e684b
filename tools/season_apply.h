#pragma once
// The rollover's plan written: first the season archive of every data file, flushed,
// then the plan applied whole.

#include <string>
#include <string_view>

#include "db/plan.h"

namespace tools {

// The year of the season ending: the year of the cut-off date the charter had, or the
// year before the new one when it had none.
int season_ending(const db::Plan& plan);

struct SeasonApplied {
  std::string archive;  // "BACKUP/<folder>" of the season archive (the system's separator),
                        // "" when none was made
  db::Applied applied;  // the plan; when the archive could not be made, its problem
};

SeasonApplied apply_season(const db::Plan& plan, int year, std::string_view program);

}  // namespace tools
