// The rollover applied with the N-th file call failing from then on (a kill), for every
// N, then the next run: the data files are the old season or the new one whole, the
// folder is sound, and a season archive that was finished holds the old season.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "apply_walk.h"
#include "db/backup.h"
#include "db/plan.h"
#include "season_apply.h"
#include "season_edits.h"
#include "support/fault_fs.h"
#include "support/file_check.h"
#include "support/fixtures.h"

namespace {

using testing_support::Fault;
using testing_support::FsCall;
using testing_support::Snapshot;

constexpr const char* kCutoff = "07/31/97";

void build_data(testing_support::DataSet& data) {
  data.charter().set("CHARTER NAME", "RIVER VALLEY YOUTH").set("AGE-CUT-OFF-DATE", "07/31/96");
  data.add(state::PLAYER)
      .set("NAME", "ADAMS, TOM")
      .set("D.O.B", "03/15/85")
      .set("LG.AGE", "11")
      .set("STATUS", "A")
      .set("HITS", 7)
      .set("DUES", 30.0)
      .set("PAID", 10.0)
      .set("OWES", 20.0);
  data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
  data.add(state::PLAYER).set("NAME", "BAKER, ANN").set("YEARS PLAYED", "3").set("STATUS", "A");
  data.add(state::TEAMS)
      .set("IDNO", "0001")
      .set("NAME", "CUBS")
      .set("WON", 2)
      .set("GAMES", 2.0)
      .set("PCT", 1.0);
  data.add(state::SPONSORS).set(0, "ACME HARDWARE");
  // Small files: the walk copies them once for every call it fails.
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) data.max_records(f, 5);
}

db::Plan season_plan(const std::string& dir) {
  db::Plan plan = db::make_plan(dir, "season", tools::season_edits(dir, kCutoff).edits);
  db::reindex_every_file(plan);
  return plan;
}

class SeasonWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    build_data(data);
    data.write();
    ASSERT_NO_FATAL_FAILURE(reliability::take_before_and_after(
        pristine.path(),
        [](const std::string& dir) {
          return tools::apply_season(season_plan(dir), 1996, "test").applied;
        },
        before, after));
  }

  testing_support::TempDir pristine;
  testing_support::DataSet data{pristine.path()};
  Snapshot before;
  Snapshot after;
};

// A season archive that was finished holds the old season.
void expect_archives_of(const std::string& dir, const Snapshot& before, const std::string& at) {
  for (const std::string& folder : db::list_backups(dir)) {
    if (!db::is_season_archive(folder)) continue;
    db::BackupInfo info;
    EXPECT_EQ(db::check_backup(dir, folder, info), "") << at;
    EXPECT_EQ(testing_support::data_snapshot(dir + "/BACKUP/" + folder), before) << at;
  }
}

TEST_F(SeasonWalk, AKillAtEveryCallLeavesTheOldSeasonOrTheNewWholeAndTheArchiveIntact) {
  const reliability::ApplyWalk walk{
      pristine.path(),
      before,
      after,
      "rollover",
      season_plan,
      [](const db::Plan& plan) { return tools::apply_season(plan, 1996, "test").applied; },
      [this](const std::string& dir, const std::string& at) {
        expect_archives_of(dir, before, at);
      }};
  EXPECT_GT(reliability::walk_apply(walk, Fault{FsCall::Any, 0, EIO, true, false, false}), 20);
}

}  // namespace
