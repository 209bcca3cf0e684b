// The checker of crash states: the recovery a user gets, then the health check.
#include "crash_check.h"

#include <algorithm>
#include <map>

#include "db/backup.h"
#include "db/integrity.h"
#include "db/plan.h"
#include "db/restore.h"
#include "db/running_job.h"
#include "db/specs.h"
#include "support/file_check.h"
#include "system/sys_io.h"

namespace reliability {
namespace {

// The health check's own code, without the rules that live above the record layer
// (league ages, sort orders): they judge what a job chose to write, not what a crash left.
db::Findings health_check(const std::string& dir) {
  db::FolderBytes bytes;
  db::read_folder(dir, bytes);
  return db::check_folder(bytes, {});
}

std::string in_words(const db::Finding& f) {
  std::string text = f.file + " (" + f.kind + ")";
  if (f.record != 0) text += " record " + std::to_string(f.record);
  if (!f.field.empty()) text += " " + f.field;
  return text + ": " + f.problem + " [" + std::string(db::remedy_name(f.remedy)) + "]";
}

// The promised backup's problem, "" when it is there and checks.
std::string promised_problem(const std::string& dir, const std::string& folder) {
  // The listing is searched before the check so that a backup that is gone and one that is damaged
  // give different messages.
  const std::vector<std::string> there = db::list_backups(dir);
  if (std::find(there.begin(), there.end(), folder) == there.end())
    return "the backup " + folder + " that the change log named is missing";
  db::BackupInfo info;
  if (std::string why = db::check_backup(dir, folder, info); !why.empty())
    return "the backup " + folder + " that the change log named does not check: " + why;
  return "";
}

// The checker's own writes (a backup put back) need not reach the disk: what is judged
// is the folder, and skipping the flushes keeps each state quick.
class NoFlushFileSystem final : public sys::PassThroughFileSystem {
 public:
  NoFlushFileSystem() : PassThroughFileSystem(sys::real_file_system()) {}
  int fsync(int /*fd*/) override { return 0; }
};

}  // namespace

// The key leaves out the problem text and the remedy, so a later finding with the same file, kind,
// record and field counts as old even if it is worded differently.
CrashChecker::CrashChecker(const std::string& before_dir) {
  const db::Findings found = health_check(before_dir);
  for (const db::Finding& f : found.kept())
    before_.insert({f.file, f.kind, f.record, f.field});
}

// Stops at the first new finding that a reindex does not mend, so needs_reindex is complete only
// when the result is empty. It is reset on entry, which lets judge reuse one variable for two
// calls.
std::string CrashChecker::damage(const std::string& dir, bool& needs_reindex) const {
  needs_reindex = false;
  const db::Findings found = health_check(dir);
  for (const db::Finding& f : found.kept()) {
    if (before_.count({f.file, f.kind, f.record, f.field}) != 0) continue;
    if (f.remedy != db::Remedy::Reindex) return in_words(f);
    needs_reindex = true;
  }
  return "";
}

// The backups a start named for a job cut short, all put back: the files as they were.
std::string CrashChecker::put_back_named(const std::string& dir,
                                         const db::RunningJob& cut) const {
  // A start that names a job without a usable backup leaves the user nothing to put back, so it
  // counts as a failure and not as an empty success.
  if (!cut.readable || cut.backups.empty()) return "the start names a job cut short but no backup";
  for (const std::string& folder : cut.backups) {
    db::BackupInfo info;
    if (std::string why = db::check_backup(dir, folder, info); !why.empty())
      return "the backup " + folder + " named for the job cut short does not check: " + why;
    if (std::string failed = db::restore_backup(dir, info); !failed.empty())
      return "putting back " + folder + " failed: " + failed;
  }
  // The flag is dropped on purpose: what a reindex mends may remain after the backups are back,
  // and the folder still passes.
  bool needs_reindex = false;
  if (std::string left = damage(dir, needs_reindex); !left.empty())
    return "after putting back the backup named for the job cut short: " + left;
  return "";
}

// The order of the steps matters. Recovery comes first, then the checks of the ended job and the
// promised backups, which must see the folder before any backup is put back. Only then come the
// named job, the torn field, and last the health check with the newest backup that checks.
Verdict CrashChecker::judge(const std::string& dir, const State& state) const {
  NoFlushFileSystem quick;
  const sys::ScopedFileSystem installed(quick);
  // The next start of KESTREL, then the next run of kestrel-restore: a restore and a plan
  // cut short finished or undone, a job cut short named.
  db::finish_interrupted_restore(dir);
  // The results of this first round are ignored, since it stands for the program's start. Only a
  // failure that is still there in the second round below makes the state unrecoverable.
  db::finish_interrupted_plan(dir);
  const db::RunningJob cut = db::settle_running_job(dir);
  const db::Recovery again = db::finish_interrupted_restore(dir);
  if (again.kind == db::Recovery::Kind::Failed)
    return {Verdict::Kind::Unrecoverable, db::recovery_text(again)};
  const db::PlanRecovery plan_again = db::finish_interrupted_plan(dir);
  if (plan_again.kind == db::PlanRecovery::Kind::Failed)
    return {Verdict::Kind::Unrecoverable, db::plan_recovery_text(plan_again)};
  // Set only for a job that had ended. Its files are compared before the cut.found branch, because
  // putting a backup back would replace the very bytes being judged.
  if (state.finished != nullptr) {
    if (std::string lost = data_file_lost(dir, *state.finished); !lost.empty())
      return {Verdict::Kind::Unrecoverable, "the ended job's work is lost: " + lost};
    if (cut.found) return {Verdict::Kind::Unrecoverable, "the ended job is named cut short"};
  }
  for (const std::string& folder : state.promised) {
    if (std::string why = promised_problem(dir, folder); !why.empty())
      return {Verdict::Kind::Unrecoverable, why};
  }
  // A named job returns here, before state.torn is looked at: a torn field is acceptable when the
  // start names the job and its backups leave the folder without damage.
  if (cut.found) {
    if (std::string why = put_back_named(dir, cut); !why.empty())
      return {Verdict::Kind::Unrecoverable, why};
    return {Verdict::Kind::CutShortNamed, ""};
  }
  // The health check does not see a torn field, so without this test such a folder could be judged
  // Sound.
  if (!state.torn.empty())
    return {Verdict::Kind::Unrecoverable, "a torn field that nothing names: " + state.torn};
  bool needs_reindex = false;
  const std::string found = damage(dir, needs_reindex);
  if (found.empty())
    return {needs_reindex ? Verdict::Kind::NeedsReindex : Verdict::Kind::Sound, ""};
  // The user puts back the newest backup that checks.
  std::vector<std::string> backups = db::list_backups(dir);
  // Backups that do not check are passed over, but the first one that does decides the verdict. If
  // damage remains after it is put back, no older backup is tried.
  for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
    db::BackupInfo info;
    if (!db::check_backup(dir, *it, info).empty()) continue;
    if (std::string failed = db::restore_backup(dir, info); !failed.empty())
      return {Verdict::Kind::Unrecoverable, found + "; putting back " + *it + " failed: " + failed};
    const std::string left = damage(dir, needs_reindex);
    if (left.empty()) return {Verdict::Kind::FromBackup, ""};
    return {Verdict::Kind::Unrecoverable, found + "; after putting back " + *it + ": " + left};
  }
  return {Verdict::Kind::Unrecoverable, found + "; no backup that checks"};
}

// Compares in both directions: a wanted file may be gone or differ, and a file the job had removed
// may have come back. Paths that is_suite_data_file rejects are left out on both sides.
std::string data_file_lost(const std::string& dir, const FolderImage& finished) {
  const FolderImage now = read_image(dir);
  auto data_files = [](const FolderImage& image) {
    std::map<std::string, std::string> files;
    for (const auto& [path, bytes] : image.files) {
      if (db::is_suite_data_file(path)) files[path] = bytes;
    }
    return files;
  };
  const auto want = data_files(finished);
  const auto have = data_files(now);
  for (const auto& [name, bytes] : want) {
    auto it = have.find(name);
    if (it == have.end()) return name + " is missing";
    if (it->second != bytes) return name + " is not as the job left it";
  }
  for (const auto& [name, bytes] : have) {
    if (want.count(name) == 0) return name + " is there again";
  }
  return "";
}

namespace {

// Record number (from 0) -> every whole version the run wrote, of one record file.
using RecordVersions = std::map<std::size_t, std::set<std::string>>;

// Keeps only writes of exactly one record at a multiple of the record length. With a length of
// 421, a write of 421 bytes at offset 842 is a version of record 2; one at offset 100, or one of
// 842 bytes, is skipped.
std::map<std::string, RecordVersions> written_records(const Recording& recording) {
  std::map<std::string, RecordVersions> written;
  for (const FsOp& op : recording.ops) {
    if (op.kind != FsOp::Kind::Write) continue;
    const std::string name = file_name(recording, op.file);
    const int file = testing_support::record_file_number(name);
    if (file < 0) continue;
    const auto length = static_cast<std::size_t>(db::record_length(file));
    const auto at = static_cast<std::size_t>(op.offset);
    if (op.bytes.size() == length && at % length == 0) written[name][at / length].insert(op.bytes);
  }
  return written;
}

// The sizes are tested first because compare throws when the start lies past the end; a string too
// short to hold the field never matches.
bool same_field(const std::string& a, const std::string& b, std::size_t at, std::size_t length) {
  return a.size() >= at + length && b.size() >= at + length && a.compare(at, length, b, at, length) == 0;
}

}  // namespace

std::string torn_field(const FolderImage& now, const FolderImage& before,
                       const Recording& recording) {
  for (const auto& [name, versions] : written_records(recording)) {
    const auto file_now = now.files.find(name);
    const auto file_before = before.files.find(name);
    if (file_now == now.files.end()) continue;
    const state::FileSpec spec = db::make_spec(testing_support::record_file_number(name), 0);
    const auto length = static_cast<std::size_t>(spec.record_length);
    for (const auto& [record, written] : versions) {
      // The start is capped at the file's size because substr throws beyond it; a record past the
      // end then reads as an empty string.
      const std::string have = file_now->second.substr(std::min(record * length, file_now->second.size()), length);
      const std::string had = file_before == before.files.end() ? ""
                              : file_before->second.substr(std::min(record * length, file_before->second.size()), length);
      if (have.size() < length) continue;  // cut off: the shape check sees that
      for (int f = 0; f <= spec.last_field; ++f) {
        const auto& field = spec.fields[static_cast<std::size_t>(f)];
        const auto at = static_cast<std::size_t>(field.offset);
        const auto len = static_cast<std::size_t>(field.length);
        // A record that was not whole before the run has no old bytes to compare with, so its
        // fields count as whole.
        bool whole = had.size() < length || same_field(have, had, at, len);
        // Each field is matched on its own, so a record that mixes whole fields from different
        // versions is not torn. If a field went from AAAA to BBBB, AABB is reported, while AAAA
        // beside a new neighbour is not.
        for (const std::string& v : written) whole = whole || same_field(have, v, at, len);
        if (!whole)
          return name + " record " + std::to_string(record) + " " +
                 field.label.substr(0, field.label.find(':')) + " is torn";
      }
    }
  }
  return "";
}

std::vector<std::string> backups_named(const std::string& log_text) {
  std::vector<std::string> named;
  const std::string mark = std::string(db::kBackupDir) + "/";
  for (std::size_t at = log_text.find(mark); at != std::string::npos;
       at = log_text.find(mark, at + 1)) {
    const std::size_t from = at + mark.size();
    // The name ends at the first of these characters: "BACKUP/20270101_000000_reindex, " gives
    // 20270101_000000_reindex. Without one, the rest of the text is taken.
    const std::size_t end = log_text.find_first_of(" ;,)\n", from);
    std::string folder = log_text.substr(from, end == std::string::npos ? end : end - from);
    // A backup's folder begins with its date (YYYYMMDD_); the log names journals there too.
    const bool dated = folder.size() > 9 && folder[8] == '_' &&
                       folder.find_first_not_of("0123456789") == 8;
    // A folder named twice keeps its first place, so the result stays in the order of the log.
    if (dated && std::find(named.begin(), named.end(), folder) == named.end())
      named.push_back(std::move(folder));
  }
  return named;
}

}  // namespace reliability
