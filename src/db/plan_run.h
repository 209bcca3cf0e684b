#pragma once
// The writing steps of a plan, shared by applying it and by finishing one cut short:
// the records written in place, the files whose key changed reindexed, every step in
// KESTREL.LOG under the plan's job. A step that fails throws PlanStepFailed.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/job_journal.h"
#include "db/plan.h"
#include "state/shared_state.h"

namespace db {

struct PlanStepFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The data files a plan may change: the record files it writes and, for a file it
// reindexes, the index, the deleted-record list and the charter.
std::vector<std::string> plan_files(const std::vector<PlanRecord>& records,
                                    const std::vector<int>& reindexed);

class PlanRun {
 public:
  PlanRun(const std::string& data_dir, const std::string& job);
  ~PlanRun();
  PlanRun(const PlanRun&) = delete;
  PlanRun& operator=(const PlanRun&) = delete;

  // The backup of the files, made and logged; "" or why it could not be made.
  std::string back_up(const std::vector<std::string>& names);
  // The files are covered by a backup made earlier.
  void adopt_backup(const std::string& folder, const std::vector<std::string>& names);
  const std::string& backup_folder() const { return journal_.backup_folder(); }

  // Each record's `after` bytes written in its place, flushed, and logged.
  void write_records(const std::vector<PlanRecord>& records);
  // The files reindexed as Reindex All Files does, their counts saved in the charter.
  void reindex(const std::vector<int>& files);

  void note(const std::string& text) { journal_.note(text); }
  // Why the change log could not be written, "" when it could.
  std::string log_problem() const;

 private:
  std::string data_dir_;
  Journal journal_;
  JournalNotice notice_;  // the last backup failure the journal told
  int log_error_ = 0;     // the errno of the first log line not written
  std::unique_ptr<state::SharedState> s_;
};

}  // namespace db
