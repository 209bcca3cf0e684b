#pragma once
// Recalculating every player's league age from the date of birth and the charter's
// age cut-off date, followed by a reindex of all files.

#include <string>
#include <string_view>

#include "state/shared_state.h"

namespace batch {

// What the age rule did to the PLAYER record image.
enum class AgeOutcome {
  NoBirthDate,      // D.O.B is empty: LG.AGE untouched
  Set,              // LG.AGE holds the age on the cut-off date (it may be unchanged)
  BornAfterCutoff,  // the birth date lies after the cut-off date: LG.AGE untouched
};

// The age rule on two dates as the screens show them, MM/DD/YY ("MO/DY/YR": none); the
// cut-off must be a date. `text` is the league age as LG.AGE holds it ("07") when Set.
struct LeagueAge {
  AgeOutcome outcome = AgeOutcome::NoBirthDate;
  std::string text;
};
LeagueAge league_age_on(std::string_view birth, std::string_view cutoff);

// Sets LG.AGE of the PLAYER record image to the whole years between D.O.B and the
// cut-off date of the shared state, which must hold a date. Two-digit years: a cut-off
// year 1 to 50 below the birth year is a birth after the cut-off; one further below is
// taken in the next century.
AgeOutcome apply_age_rule(state::SharedState& st);

// The "Recalc Player League Ages" job: rewrites each live player whose league age
// changed, shows the count, then reindexes. Esc at a prompt or during the pass leaves
// for the main menu.
void recalc_league_ages(state::SharedState& st);

}  // namespace batch
