// A plan cut short: finished from its journal, or undone from its backup when it
// cannot be finished.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "db/backup.h"
#include "db/plan.h"
#include "db/plan_journal.h"
#include "db/plan_run.h"
#include "db/record_reader.h"
#include "db/specs.h"
#include "system/sys_io.h"

namespace db {
namespace {

std::string in_backups(const std::string& folder) { return std::string(kBackupDir) + "/" + folder; }

// Each record's place must be in its file or the one after its end; a file cut shorter
// than that is no longer the one the plan was made for.
std::string fits_files(const std::string& dir, const PlanJournal& journal) {
  RecordReader reader(dir);
  for (const PlanRecord& r : journal.records) {
    if (std::string why = reader.open(r.file); !why.empty()) return why;
    if (r.place > reader.places(r.file)) {
      return std::string(file_name(r.file)) + ".DBR is shorter than the plan's record " +
             std::to_string(r.place - 1);
    }
  }
  return "";
}

// Writing every record again is harmless for those already written, and rebuilds the
// indexes from records that are all the plan's.
std::string finish(PlanRun& run, const std::string& dir, const PlanJournal& journal) {
  if (std::string why = fits_files(dir, journal); !why.empty()) return why;
  try {
    run.note("plan cut short: finishing it from its journal");
    run.write_records(journal.records);
    run.reindex(journal.reindexed);
  } catch (const PlanStepFailed& e) {
    return e.what();
  }
  return "";
}

// The files as they were before the plan, from its backup.
std::string undo(const std::string& dir, const PlanJournal& journal) {
  BackupInfo info;
  if (std::string why = check_backup(dir, journal.backup, info); !why.empty()) return why;
  return restore_backup(dir, info);
}

}  // namespace

bool plan_interrupted(const std::string& data_dir) {
  struct stat st {};
  return sys::stat(plan_journal_path(data_dir), &st) == 0;
}

PlanRecovery finish_interrupted_plan(const std::string& data_dir) {
  PlanRecovery recovery;
  if (!plan_interrupted(data_dir)) return recovery;
  recovery.kind = PlanRecovery::Kind::Failed;
  PlanJournal journal;
  if (std::string why = read_plan_journal(data_dir, journal); !why.empty()) {
    recovery.problem = why;
    return recovery;
  }
  recovery.job = journal.job;
  recovery.backup = in_backups(journal.backup);
  PlanRun run(data_dir, journal.job);
  run.adopt_backup(journal.backup, plan_files(journal.records, journal.reindexed));
  if (std::string why = finish(run, data_dir, journal); why.empty()) {
    recovery.kind = PlanRecovery::Kind::Finished;
    run.note("plan cut short: finished");
  } else if (std::string back = undo(data_dir, journal); back.empty()) {
    recovery.kind = PlanRecovery::Kind::RolledBack;
    recovery.problem = why;
    run.note("plan cut short: undone (" + why + "): " + recovery.backup + " put back");
  } else {
    recovery.problem = why + "; " + back;
    run.note("plan cut short: neither finished nor undone (" + recovery.problem + ")");
    return recovery;
  }
  if (int err = remove_plan_journal(data_dir); err != 0) {
    recovery.kind = PlanRecovery::Kind::Failed;
    recovery.problem = "cannot remove " + plan_journal_path(data_dir) + ": " + std::strerror(err);
  }
  return recovery;
}

std::string plan_recovery_text(const PlanRecovery& recovery) {
  switch (recovery.kind) {
    case PlanRecovery::Kind::None: return "";
    case PlanRecovery::Kind::Finished:
      return "the plan " + recovery.job + " that was cut short was finished";
    case PlanRecovery::Kind::RolledBack:
      return "the plan " + recovery.job + " that was cut short was undone (" + recovery.problem +
             "): the files are as they were before it, from " + recovery.backup;
    case PlanRecovery::Kind::Failed:
      return "a plan that was cut short could not be finished or undone: " + recovery.problem +
             "; its journal " + std::string(kBackupDir) + "/" + std::string(kPlanJournalName) +
             " stays";
  }
  return "";
}

}  // namespace db
