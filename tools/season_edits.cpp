// The rollover's edits, read from the live records of PLAYER and TEAMS.
#include "season_edits.h"

#include <charconv>
#include <string_view>

#include "batch/league_age.h"
#include "batch/zero_out.h"
#include "db/specs.h"
#include "state/file_spec.h"

namespace tools {
namespace {

// Builds the list of edits and writes nothing itself. season_edits puts the charter's cut-off date
// first, then goes through the player and team records in number order, with the charter's
// next-record numbers as the bounds and records that are not live skipped. add_player turns one
// live player into its edits, and the counters and problems gather in the same SeasonEdits as the
// edits.
constexpr int kFieldYearsPlayed = 14;

// A date as the plan gives it (MM/DD/YYYY, "" for none) as the screens show it.
std::string screen_date(const std::string& value) {
  if (value.empty()) return "MO/DY/YR";
  // The century is dropped: "04/15/2012" gives "04/15/" and "12", so "04/15/12", the same form as
  // the cut-off date it is measured against.
  return value.substr(0, 6) + value.substr(8, 2);
}

// Records 1 .. the next-record number less two: the places of data records.
int record_count(const std::string& data_dir, int next_field) {
  const db::RecordValues charter = db::record_values(data_dir, state::CHARTER, 0);
  if (!charter.live) return 0;
  int next = 0;
  const std::string& text = charter.values[static_cast<std::size_t>(next_field)];
  // Text that is no number leaves next at 0, so the result is -2 and the callers' loops from 1 do
  // not run. A next-record number of 12 gives records 1 to 10.
  std::from_chars(text.data(), text.data() + text.size(), next);
  return next - 2;
}

// YEARS PLAYED one more: blank counts as none yet.
std::string one_more_year(const std::string& years, bool& ok) {
  int n = 0;
  const auto [end, err] = std::from_chars(years.data(), years.data() + years.size(), n);
  // from_chars reports an error on blank text, so blank is let through by its own test and gives
  // "1". "3" gives "4"; "3a" and "-1" clear ok, and the text returned is then not to be used.
  ok = years.empty() || (err == std::errc{} && end == years.data() + years.size() && n >= 0);
  return std::to_string(n + 1);
}

void add_player(SeasonEdits& out, int record, const std::vector<std::string>& values,
                const std::string& cutoff) {
  ++out.players;
  auto set = [&](int field, std::string value) {
    out.edits.push_back({state::PLAYER, record, field, std::move(value)});
  };
  bool ok = true;
  set(kFieldYearsPlayed, one_more_year(values[kFieldYearsPlayed], ok));
  if (!ok) {
    // Takes back the YEARS PLAYED edit just pushed, so this must come before any other edit is
    // added. The player's other edits are still made.
    out.edits.pop_back();
    out.problems.push_back("PLAYER record " + std::to_string(record) + " YEARS PLAYED \"" +
                           values[kFieldYearsPlayed] + "\": not a number");
  }
  for (const batch::ZeroOut job :
       {batch::ZeroOut::Statistics, batch::ZeroOut::FundRaiser, batch::ZeroOut::Paid}) {
    for (const int field : batch::zeroed_fields(job)) set(field, "");
  }
  const batch::LeagueAge age = batch::league_age_on(
      screen_date(values[db::field::kPlayerDob]), cutoff);
  if (age.outcome == batch::AgeOutcome::BornAfterCutoff) ++out.born_after_cutoff;
  if (age.outcome != batch::AgeOutcome::Set) return;
  // The edit is made even when the age comes out the same; only the count depends on a difference.
  if (age.text != values[db::field::kPlayerLgAge]) ++out.ages_changed;
  set(db::field::kPlayerLgAge, age.text);
}

}  // namespace

SeasonEdits season_edits(const std::string& data_dir, const std::string& cutoff) {
  SeasonEdits out;
  out.edits.push_back({state::CHARTER, 0, db::field::kCharterAgeCutoff, cutoff});
  const int players = record_count(data_dir, db::field::kCharterNxPl);
  for (int r = 1; r <= players; ++r) {
    const db::RecordValues player = db::record_values(data_dir, state::PLAYER, r);
    if (player.live) add_player(out, r, player.values, cutoff);
  }
  const int teams = record_count(data_dir, db::field::kCharterNxTm);
  for (int r = 1; r <= teams; ++r) {
    if (!db::record_values(data_dir, state::TEAMS, r).live) continue;
    ++out.teams;
    for (const int field : {db::field::kTeamWon, db::field::kTeamLost, db::field::kTeamTied}) {
      out.edits.push_back({state::TEAMS, r, field, ""});
    }
  }
  return out;
}

}  // namespace tools
