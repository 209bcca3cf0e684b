#pragma once
// A plan left as a kill leaves it: its backup made, its journal on disk, and only its
// first record written.

#include "db/plan.h"

namespace testing_support {

void leave_plan_cut_short(const db::Plan& plan);

}  // namespace testing_support
