// Applying a plan: under the folder lock, after its backup and its journal, whole or
// not at all.
#include <cerrno>
#include <cstring>
#include <optional>

#include "db/backup.h"
#include "db/plan.h"
#include "db/plan_journal.h"
#include "db/plan_run.h"
#include "db/record_reader.h"
#include "db/restore.h"
#include "db/specs.h"
#include "system/folder_lock.h"

namespace db {
namespace {

Applied refused(std::string why) { return {false, "", std::move(why), ""}; }

std::string in_backups(const std::string& folder) { return std::string(kBackupDir) + "/" + folder; }

// The job's name stands on a line of its own in the journal and the log.
std::string one_line(std::string_view job) {
  std::string out(job);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '-';
  }
  return out.empty() ? std::string("plan") : out;
}

// The folder's lock, taken for `program` unless this process holds it for its run;
// "" or why the plan may not go on.
std::string lock_folder(const std::string& dir, std::string_view program,
                        std::optional<sys::FolderLock>& lock) {
  if (sys::run_folder_lock().status() == sys::FolderLock::Status::Held) return "";
  lock = sys::FolderLock::take(dir, program);
  switch (lock->status()) {
    case sys::FolderLock::Status::Busy: return lock->holder() + " is running on " + dir;
    case sys::FolderLock::Status::Refused:
      return dir + "/" + std::string(sys::kLockName) +
             " is not a plain file (a link or a special file)";
    default: return "";  // a folder that keeps no locks is written all the same
  }
}

// A plan or a restore cut short comes first; "" when the folder is free of both.
std::string settle_folder(const std::string& dir) {
  if (restore_interrupted(dir))
    return "a restore was cut short in " + dir + ": run kestrel-restore " + dir + " first";
  if (!plan_interrupted(dir)) return "";
  const PlanRecovery recovery = finish_interrupted_plan(dir);
  if (recovery.kind == PlanRecovery::Kind::Failed) return plan_recovery_text(recovery);
  return "";
}

// Every record must still be as the plan found it.
std::string changed_meanwhile(const Plan& plan) {
  RecordReader reader(plan.data_dir);
  for (const PlanRecord& r : plan.records) {
    if (std::string why = reader.open(r.file); !why.empty()) return why;
    if (reader.read(r.file, r.place) != r.before) {
      return std::string(file_name(r.file)) + " record " +
             std::to_string(r.file == state::CHARTER ? 0 : r.place - 1) +
             " changed since the plan was made";
    }
  }
  return "";
}

std::string change_count(const Plan& plan) {
  const std::size_t n = plan.changes.size();
  const std::size_t r = plan.records.size();
  return std::to_string(n) + (n == 1 ? " change" : " changes") + " in " + std::to_string(r) +
         (r == 1 ? " record" : " records");
}

// The steps after the journal; a failure is settled at once by finishing the plan or
// undoing it, as the next run would.
Applied write_plan(PlanRun& run, const Plan& plan, const std::string& backup) {
  try {
    run.write_records(plan.records);
    run.reindex(plan.reindexed);
  } catch (const PlanStepFailed& e) {
    const PlanRecovery recovery = finish_interrupted_plan(plan.data_dir);
    if (recovery.kind == PlanRecovery::Kind::Finished) return {true, backup, "", run.log_problem()};
    if (recovery.kind == PlanRecovery::Kind::RolledBack)
      return refused(std::string(e.what()) + "; the plan was undone: nothing changed");
    return refused(std::string(e.what()) + "; the plan is finished or undone by the next run (" +
                   plan_journal_path(plan.data_dir) + " stays)");
  }
  run.note("plan applied: " + change_count(plan));
  if (int err = remove_plan_journal(plan.data_dir); err != 0) {
    run.note("journal not removed: " + std::string(std::strerror(err)));
  }
  return {true, backup, "", run.log_problem()};
}

}  // namespace

Applied apply_plan(const Plan& plan, std::string_view program) {
  if (plan.refused()) {
    return refused("the plan is refused (" + std::to_string(plan.problems.size()) +
                   (plan.problems.size() == 1 ? " problem" : " problems") + "): nothing changed");
  }
  const std::string& dir = plan.data_dir;
  std::optional<sys::FolderLock> lock;
  if (std::string why = lock_folder(dir, program, lock); !why.empty())
    return refused(why + "; nothing changed");
  if (std::string why = settle_folder(dir); !why.empty()) return refused(why + "; nothing changed");
  if (plan.empty()) return {true, "", "", ""};
  if (std::string why = changed_meanwhile(plan); !why.empty())
    return refused(why + "; nothing changed");

  PlanRun run(dir, one_line(plan.job));
  if (std::string why = run.back_up(plan_files(plan.records, plan.reindexed)); !why.empty())
    return refused(why + "; nothing changed");
  const std::string backup = in_backups(run.backup_folder());
  const PlanJournal journal{one_line(plan.job), run.backup_folder(), plan.reindexed, plan.records};
  if (int err = write_plan_journal(dir, journal); err != 0) {
    remove_plan_journal(dir);
    return refused("cannot write " + plan_journal_path(dir) + ": " + std::strerror(err) +
                   "; nothing changed");
  }
  run.note("plan of " + change_count(plan) + ", journal " + std::string(kBackupDir) + "/" +
           std::string(kPlanJournalName));
  return write_plan(run, plan, backup);
}

}  // namespace db
