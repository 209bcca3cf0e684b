#pragma once
// The journal of a plan being applied, BACKUP/PLAN.JNL: the plan's job, its backup, the
// files it reindexes and every record it writes, before and after. It is on disk,
// complete and flushed, before the first record is written, and removed after the
// last step; one left behind is a plan cut short.

#include <string>
#include <vector>

#include "db/plan.h"

namespace db {

struct PlanJournal {
  std::string job;
  std::string backup;  // the folder under BACKUP/ of the files as they were
  std::vector<int> reindexed;
  std::vector<PlanRecord> records;
};

std::string plan_journal_path(const std::string& data_dir);

// Written whole beside its place, flushed and renamed into it. Returns 0 or the errno.
int write_plan_journal(const std::string& data_dir, const PlanJournal& journal);

// "" and the journal, or why it cannot be used (unreadable, damaged, a link).
std::string read_plan_journal(const std::string& data_dir, PlanJournal& journal);

// Whether a journal left in the folder may still need the backup folder to undo its
// plan: the one it names, or any while it cannot be read.
bool plan_needs_backup(const std::string& data_dir, const std::string& folder);

// Returns 0 or the errno.
int remove_plan_journal(const std::string& data_dir);

}  // namespace db
