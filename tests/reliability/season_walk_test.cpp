// The rollover applied with the N-th file call failing from then on (a kill), for every
// N, then the next run: the data files are the old season or the new one whole, the
// folder is sound, and a season archive that was finished holds the old season.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "db/backup.h"
#include "db/plan.h"
#include "season_apply.h"
#include "season_edits.h"
#include "support/fault_fs.h"
#include "support/file_check.h"
#include "support/fixtures.h"
#include "walk.h"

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
    before = testing_support::data_snapshot(pristine.path());
    testing_support::TempDir clean;
    reliability::copy_files(pristine.path(), clean.path());
    const tools::SeasonApplied done = tools::apply_season(season_plan(clean.path()), 1996, "test");
    ASSERT_TRUE(done.applied.applied) << done.applied.problem;
    after = testing_support::data_snapshot(clean.path());
    ASSERT_NE(before, after);
  }

  testing_support::TempDir pristine;
  testing_support::DataSet data{pristine.path()};
  Snapshot before;
  Snapshot after;
};

TEST_F(SeasonWalk, AKillAtEveryCallLeavesTheOldSeasonOrTheNewWholeAndTheArchiveIntact) {
  Fault fault{FsCall::Any, 0, EIO, true, false, false};
  int walked = 0;
  for (fault.nth = 1;; ++fault.nth) {
    const std::string at = testing_support::describe(fault);
    testing_support::TempDir dir;
    reliability::copy_files(pristine.path(), dir.path());
    const db::Plan plan = season_plan(dir.path());
    testing_support::FaultFileSystem files;
    files.arm(fault);
    tools::SeasonApplied done;
    {
      sys::ScopedFileSystem installed(files);
      done = tools::apply_season(plan, 1996, "test");
    }
    if (!files.fired()) {
      EXPECT_TRUE(done.applied.applied) << at << ": " << done.applied.problem;
      break;
    }
    ++walked;
    // The next run settles a plan cut short before it reads anything.
    const db::PlanRecovery recovery = db::finish_interrupted_plan(dir.path());
    EXPECT_NE(recovery.kind, db::PlanRecovery::Kind::Failed) << at << ": " << recovery.problem;
    EXPECT_FALSE(db::plan_interrupted(dir.path())) << at;
    const Snapshot now = testing_support::data_snapshot(dir.path());
    EXPECT_TRUE(now == before || now == after) << at << ": part of the rollover is on disk";
    if (done.applied.applied) {
      EXPECT_EQ(now, after) << at << ": said applied, but is not";
    }
    EXPECT_EQ(reliability::folder_problems(dir.path()), "") << at;
    for (const std::string& folder : db::list_backups(dir.path())) {
      if (!db::is_season_archive(folder)) continue;
      db::BackupInfo info;
      EXPECT_EQ(db::check_backup(dir.path(), folder, info), "") << at;
      EXPECT_EQ(testing_support::data_snapshot(dir.file("BACKUP/" + folder)), before) << at;
    }
  }
  EXPECT_GT(walked, 20);
}

}  // namespace
