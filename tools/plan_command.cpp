// The folder lock, the settling of work cut short and the refusal of a plan, for the
// tools that write plans.
#include "plan_command.h"

#include <cstdio>

#include "base/program_info.h"
#include "db/plan.h"
#include "db/restore.h"
#include "db/running_job.h"
#include "system/folder_lock.h"
#include "system/shown_path.h"

namespace tools {

// Readies a data folder for a tool that writes plans, and prints the tool's lines. A caller that
// will write takes the lock first, then settles the folder, and only then reads the records; both
// steps return an empty string to go on or the reason to stop. The lock lives in one run-wide
// object, so settle_folder can see whether it is already held. Lines sent through say or complain
// have their control bytes turned into "?", while bytes from 0x80 up pass, which keeps UTF-8
// whole.
std::string terminal_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    out.push_back(code < 0x20 || code == 0x7F ? '?' : c);
  }
  return out;
}

void say(const std::string& line) { std::printf("%s\n", terminal_text(line).c_str()); }

void complain(const std::string& line) {
  std::fprintf(stderr, "%s\n", terminal_text(line).c_str());
}

// The lock is moved into the run-wide object, so it outlasts this call. Busy and Refused stop the
// run; any other status lets it go on.
std::string lock_folder(const std::string& dir, std::string_view program) {
  sys::FolderLock& lock = sys::run_folder_lock();
  lock = sys::FolderLock::take(dir, std::string(program));
  switch (lock.status()) {
    case sys::FolderLock::Status::Busy:
      return lock.holder() + " is running on " + dir + "; leave it first";
    case sys::FolderLock::Status::Refused:
      return sys::in_folder(dir, sys::kLockName) +
             " is not a plain file (a link or a special file)";
    default: return "";
  }
}

namespace {

// A job cut short may have left a torn record: what it left is not read or written on
// until its backup is put back or a start of KESTREL lets it stand.
std::string job_cut_short(const std::string& dir) {
  const db::RunningJob left = db::running_job_left(dir);
  if (!left.found) return "";
  // With no backup on record there is none to name for kestrel-restore, so the user is sent to
  // KESTREL instead.
  if (left.backups.empty()) {
    return "a job was cut short in " + dir + " (" +
           sys::in_folder(db::kBackupDir, db::kRunningJobName) +
           "): start KESTREL there first, which says what to do";
  }
  return "the job " + left.job + " was cut short in " + dir +
         " and a record it wrote may be torn (its backup: " +
         sys::in_folder(db::kBackupDir, left.backups.front()) +
         "): first put that backup back with " + base::command_name("kestrel-restore") + " " + dir +
         " " + left.backups.front() + ", or start KESTREL there to keep what the job wrote";
}

}  // namespace

// The order matters: a restore or a job cut short is reported before an interrupted plan is
// touched, so no plan is finished on top of files still in doubt.
std::string settle_folder(const std::string& dir, std::string_view program) {
  if (db::restore_interrupted(dir)) {
    return "a restore was cut short in " + dir + ": run " + base::command_name("kestrel-restore") +
           " " + dir + " first";
  }
  if (std::string why = job_cut_short(dir); !why.empty()) return why;
  if (!db::plan_interrupted(dir)) return "";
  // Finishing a plan needs the lock. A caller that came without it gets it here, and one that
  // holds it does not take it twice.
  if (sys::run_folder_lock().status() != sys::FolderLock::Status::Held) {
    if (std::string why = lock_folder(dir, program); !why.empty()) return why;
  }
  const db::PlanRecovery recovery = db::finish_interrupted_plan(dir);
  if (recovery.kind == db::PlanRecovery::Kind::Failed) return db::plan_recovery_text(recovery);
  say(db::plan_recovery_text(recovery));
  return "";
}

void tell_applied(std::string_view program, const std::string& dir, const db::Applied& done) {
  say("applied; the files as they were are in " + sys::in_folder(dir, done.backup));
  if (!done.warning.empty()) complain(std::string(program) + ": " + done.warning);
}

int refuse_plan(std::string_view program, const std::vector<std::string>& problems) {
  for (const std::string& p : problems) complain(p);
  const std::size_t n = problems.size();
  std::fprintf(stderr, "%s: refused (%zu %s); nothing written\n", std::string(program).c_str(), n,
               n == 1 ? "problem" : "problems");
  return 1;
}

}  // namespace tools
