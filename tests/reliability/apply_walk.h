#pragma once
// A plan applied with the N-th file call failing, for every N until a run the fault no
// longer reaches, each time followed by the next run that settles what was left: the
// data files must then be all of the plan or none of it, the folder sound, and no
// journal left.

#include <functional>
#include <string>

#include "db/plan.h"
#include "support/fault_fs.h"
#include "support/file_check.h"

namespace reliability {

struct ApplyWalk {
  std::string pristine;              // the data set each run starts from a copy of
  testing_support::Snapshot before;  // its data files
  testing_support::Snapshot after;   // and with the plan applied without a fault
  std::string what;                  // the plan as the failures name it
  std::function<db::Plan(const std::string& dir)> make;  // made before the fault is armed
  std::function<db::Applied(const db::Plan& plan)> apply;
  // What else each run must leave (may be empty); `at` names the fault.
  std::function<void(const std::string& dir, const std::string& at)> also;
};

// The data files of the folder, and of a copy of it with the plan applied without a
// fault (`apply` makes and applies it there), which must differ. Fatal failures when
// the plan does not apply; call it under ASSERT_NO_FATAL_FAILURE.
void take_before_and_after(const std::string& pristine,
                           const std::function<db::Applied(const std::string& dir)>& apply,
                           testing_support::Snapshot& before, testing_support::Snapshot& after);

// Walks the fault from its first call on; returns how many runs it reached.
int walk_apply(const ApplyWalk& walk, testing_support::Fault fault);

}  // namespace reliability
