// A plan's apply walked through its file calls, judged all or none after the next run.
#include "apply_walk.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "walk.h"

namespace reliability {

// The apply runs on a copy, so the pristine folder can still serve as the start of later walks.
void take_before_and_after(const std::string& pristine,
                           const std::function<db::Applied(const std::string& dir)>& apply,
                           testing_support::Snapshot& before, testing_support::Snapshot& after) {
  before = testing_support::data_snapshot(pristine);
  testing_support::TempDir clean;
  copy_files(pristine, clean.path());
  const db::Applied applied = apply(clean.path());
  ASSERT_TRUE(applied.applied) << applied.problem;
  after = testing_support::data_snapshot(clean.path());
  // With equal snapshots the all-or-none comparison in walk_apply could not tell an applied plan
  // from an untouched folder.
  ASSERT_NE(before, after);
}

int walk_apply(const ApplyWalk& walk, testing_support::Fault fault) {
  int walked = 0;
  // The loop has no upper bound and ends only when the armed call is not reached: if an apply
  // makes 7 matching calls, the run with nth at 8 does not fire and 7 is returned.
  for (fault.nth = 1;; ++fault.nth) {
    const std::string at = testing_support::describe(fault);
    testing_support::TempDir dir;
    copy_files(walk.pristine, dir.path());
    const db::Plan plan = walk.make(dir.path());
    testing_support::FaultFileSystem files;
    files.arm(fault);
    db::Applied applied;
    {
      // The faulty file system is in place for the apply alone; the recovery and the checks below
      // run without it.
      sys::ScopedFileSystem installed(files);
      applied = walk.apply(plan);
    }
    if (!files.fired()) {
      EXPECT_TRUE(applied.applied) << at << ": " << applied.problem;
      return walked;
    }
    ++walked;
    // The next run settles a plan cut short before it reads anything.
    const db::PlanRecovery recovery = db::finish_interrupted_plan(dir.path());
    EXPECT_NE(recovery.kind, db::PlanRecovery::Kind::Failed) << at << ": " << recovery.problem;
    EXPECT_FALSE(db::plan_interrupted(dir.path())) << at;
    const testing_support::Snapshot now = testing_support::data_snapshot(dir.path());
    EXPECT_TRUE(now == walk.before || now == walk.after)
        << at << ": part of the " << walk.what << " is on disk";
    // Only one direction is checked: an apply that reported a failure may still be settled to the
    // full plan afterwards.
    if (applied.applied) {
      EXPECT_EQ(now, walk.after) << at << ": said applied, but is not";
    }
    EXPECT_EQ(folder_problems(dir.path()), "") << at;
    if (walk.also) walk.also(dir.path(), at);
  }
}

}  // namespace reliability
