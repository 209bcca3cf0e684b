// A plan cut short after its first record.
#include "support/plan_cut_short.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "db/backup.h"
#include "db/plan_journal.h"
#include "db/plan_run.h"
#include "db/specs.h"
#include "support/fixtures.h"

namespace testing_support {

// The backup comes first because the journal names its folder. A failed assertion returns from
// this function only, so the caller goes on. The plan needs at least one record, and index files
// are left as they were.
void leave_plan_cut_short(const db::Plan& plan) {
  const db::BackupResult backup = db::make_backup(
      plan.data_dir, plan.job, db::plan_files(plan.records, plan.reindexed), std::time(nullptr));
  ASSERT_EQ(backup.error, 0);
  ASSERT_EQ(db::write_plan_journal(plan.data_dir,
                                   {plan.job, backup.info.folder, plan.reindexed, plan.records}),
            0);
  const db::PlanRecord& first = plan.records.front();
  const std::string path = plan.data_dir + "/" + std::string(db::file_name(first.file)) + ".DBR";
  std::string bytes = read_file(path);
  // Places count from 1 and `after` is one whole record: place 3 with 100-byte records overwrites
  // bytes 200 to 299.
  bytes.replace(static_cast<std::size_t>(first.place - 1) * first.after.size(), first.after.size(),
                first.after);
  write_file(path, bytes);
}

}  // namespace testing_support
