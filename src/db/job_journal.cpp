// The journal of one writing job: its backup and its change log lines.

#include "db/job_journal.h"

#include <algorithm>
#include <ctime>

#include "base/control.h"
#include "db/backup.h"
#include "db/running_job.h"
#include "system/sys_io.h"

namespace db {
namespace {

// "3 files" copied; files that did not exist are counted apart.
std::string copied_text(const BackupInfo& info) {
  const auto copied = std::count_if(info.files.begin(), info.files.end(),
                                    [](const BackupFile& f) { return f.present; });
  const auto absent = static_cast<long>(info.files.size()) - copied;
  // Four files with one absent give "3 files (1 not there)"; a single absent file gives "0 files
  // (1 not there)".
  std::string text = std::to_string(copied) + (copied == 1 ? " file" : " files");
  if (absent > 0) text += " (" + std::to_string(absent) + " not there)";
  return text;
}

}  // namespace

// The log path is built from the member data_dir_, since the parameter has been moved from by
// then; this relies on data_dir_ being declared before log_ in the class.
Journal::Journal(std::string job, std::string data_dir, JournalTeller tell)
    : job_(std::move(job)),
      data_dir_(std::move(data_dir)),
      tell_(std::move(tell)),
      log_(data_dir_ + "/" + std::string(kLogName)) {}

void Journal::add(const std::string& name) {
  if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
}

bool Journal::covers(const std::string& name) const {
  return std::find(covered_.begin(), covered_.end(), name) != covered_.end();
}

// Works on the difference between names_ and covered_: the first call backs up every name added so
// far, a later one only the names added since, and a call with nothing new returns without
// touching the disk.
void Journal::ensure_backup(const std::string& name) {
  add(name);
  std::vector<std::string> missing;
  for (const std::string& n : names_) {
    if (std::find(covered_.begin(), covered_.end(), n) == covered_.end()) missing.push_back(n);
  }
  if (missing.empty()) return;
  BackupResult made = make_backup(data_dir_, job_, missing, std::time(nullptr));
  if (made.error != 0) {
    tell_({JournalNotice::Kind::NoBackup, made.error, made.where});
    // Leaves before covered_ grows, so a failed first backup keeps begun() false.
    throw base::BackToMenu{};
  }
  // Files that were absent count as covered too, so they are not tried again on the next call.
  covered_.insert(covered_.end(), missing.begin(), missing.end());
  backups_.push_back(made.info.folder);
  if (backup_folder_.empty()) backup_folder_ = made.info.folder;
  ++backups_made_;
  note("backup " + std::string(kBackupDir) + "/" + made.info.folder + " of " +
       copied_text(made.info));
  // A failure to prune is only logged, because the new backup is already made and the job can go
  // on.
  if (BackupProblem pruned = prune_backups(data_dir_, kBackupsKept); pruned.error != 0) {
    note("old backups not removed: " + pruned.where + ": " + sys::open_error_text(pruned.error));
  }
}

void Journal::mark_running() {
  if (int err = note_running_job(data_dir_, job_, backups_); err != 0) {
    tell_({JournalNotice::Kind::NoBackup, err,
           data_dir_ + "/" + std::string(kBackupDir) + "/" + std::string(kRunningJobName)});
    throw base::BackToMenu{};
  }
}

int Journal::clear_running() { return begun() ? clear_running_job(data_dir_) : 0; }

// Covered names make begun() true without a new backup; backups_ and backups_made_ stay unchanged,
// as they record only what this journal made itself.
void Journal::adopt_backup(std::string folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    add(name);
    if (std::find(covered_.begin(), covered_.end(), name) == covered_.end())
      covered_.push_back(name);
  }
  if (backup_folder_.empty()) backup_folder_ = std::move(folder);
}

// A failure is told once a job.
void Journal::note(std::string_view text) {
  int err = log_.append(log_time(std::time(nullptr)) + " | " + job_ + " | " + std::string(text));
  if (err == 0 || log_failure_told_) return;
  // Set before the teller runs, so a teller that calls note() again cannot cause a second notice.
  // Later lines are still tried.
  log_failure_told_ = true;
  tell_({JournalNotice::Kind::LogNotWritten, err, ""});
}

void Journal::note_cut_short() {
  std::string text = "job cut short";
  if (!cause_.empty()) text += " (" + cause_ + ")";
  text += last_written_.empty() ? " before any record was written" : " after " + last_written_;
  note(text);
}

}  // namespace db
