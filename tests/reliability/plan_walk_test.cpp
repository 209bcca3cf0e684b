// A plan applied with the N-th file call failing, for every N, then the next run:
// every time the data files are either all of the plan or none of it, the folder is
// sound, and no journal is left.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "apply_walk.h"
#include "db/plan.h"
#include "db/specs.h"
#include "support/fault_fs.h"
#include "support/file_check.h"
#include "support/fixtures.h"
#include "support/plan_cut_short.h"
#include "walk.h"

namespace {

using testing_support::Fault;
using testing_support::FsCall;
using testing_support::Snapshot;

int field(int file, const char* label) { return testing_support::field_number(file, label); }

// Players, a team and a sponsor, one record deleted: a plan over four files.
void build_data(testing_support::DataSet& data) {
  data.charter().set(db::field::kCharterName, "RIVER VALLEY YOUTH");
  data.add(state::PLAYER)
      .set("NAME", "ADAMS, TOM")
      .set("STATUS", "A")
      .set("DUES", 30.0)
      .set("OWES", 30.0);
  data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
  data.add(state::PLAYER).set("NAME", "BAKER, ANN").set("STATUS", "A");
  data.add(state::TEAMS)
      .set("IDNO", "0001")
      .set("NAME", "CUBS")
      .set("WON", 2)
      .set("GAMES", 2.0)
      .set("PCT", 1.0);
  data.add(state::SPONSORS).set(0, "ACME HARDWARE");
  data.max_records(state::PLAYER, 5);
}

// Record files, two indexes (a name in PLAYER and SPONSORS) and the charter's counts.
std::vector<db::EditRequest> edits() {
  return {{state::PLAYER, 1, db::field::kPlayerPaid, "45"},
          {state::PLAYER, 3, db::field::kPlayerName, "BAKER, ANNE"},
          {state::TEAMS, 1, field(state::TEAMS, "LOST"), "2"},
          {state::SPONSORS, 1, 0, "ACME TOOLS"},
          {state::CHARTER, 0, db::field::kCharterName, "RIVER VALLEY LEAGUE"}};
}

// The data set, and its data files before and after the plan applied without a fault.
class PlanData : public ::testing::Test {
 protected:
  void SetUp() override {
    build_data(data);
    data.write();
    ASSERT_NO_FATAL_FAILURE(reliability::take_before_and_after(
        pristine.path(),
        [](const std::string& dir) {
          return db::apply_plan(db::make_plan(dir, "walk", edits()), "test");
        },
        before, after));
  }

  testing_support::TempDir pristine;
  testing_support::DataSet data{pristine.path()};
  Snapshot before;
  Snapshot after;
};

class PlanWalk : public PlanData, public ::testing::WithParamInterface<Fault> {};

TEST_P(PlanWalk, EveryFailingCallLeavesAllOfThePlanOrNoneAfterTheNextRun) {
  const reliability::ApplyWalk walk{
      pristine.path(),
      before,
      after,
      "plan",
      [](const std::string& dir) { return db::make_plan(dir, "walk", edits()); },
      [](const db::Plan& plan) { return db::apply_plan(plan, "test"); },
      nullptr};
  EXPECT_GT(reliability::walk_apply(walk, GetParam()), 20);
}

// The next run killed in turn as it finishes the plan, at every call, then the run after
// it: the plan is still finished (or undone) whole.
TEST_F(PlanData, ARecoveryCutShortIsTakenUpByTheRunAfterIt) {
  Fault fault{FsCall::Any, 0, EIO, true, false, false};
  int walked = 0;
  for (fault.nth = 1;; ++fault.nth) {
    const std::string at = testing_support::describe(fault);
    testing_support::TempDir dir;
    reliability::copy_files(pristine.path(), dir.path());
    testing_support::leave_plan_cut_short(db::make_plan(dir.path(), "walk", edits()));
    testing_support::FaultFileSystem files;
    files.arm(fault);
    {
      sys::ScopedFileSystem installed(files);
      db::finish_interrupted_plan(dir.path());
    }
    if (!files.fired()) break;
    ++walked;
    const db::PlanRecovery recovery = db::finish_interrupted_plan(dir.path());
    EXPECT_NE(recovery.kind, db::PlanRecovery::Kind::Failed) << at << ": " << recovery.problem;
    const Snapshot now = testing_support::data_snapshot(dir.path());
    EXPECT_TRUE(now == before || now == after) << at << ": part of the plan is on disk";
    EXPECT_EQ(reliability::folder_problems(dir.path()), "") << at;
  }
  EXPECT_GT(walked, 20);
}

// A kill (every call from the N-th on fails), a failure once, and a disk that fills.
INSTANTIATE_TEST_SUITE_P(Faults, PlanWalk,
                         ::testing::Values(Fault{FsCall::Any, 0, EIO, true, false, false},
                                           Fault{FsCall::Any, 0, EIO, false, false, false},
                                           Fault{FsCall::AnyWrite, 0, ENOSPC, true, true, false}),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                           if (info.param.short_write) return std::string("DiskFills");
                           return std::string(info.param.persistent ? "Killed" : "FailsOnce");
                         });

}  // namespace
