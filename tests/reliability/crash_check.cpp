// The checker of crash states: the recovery a user gets, then the health check.
#include "crash_check.h"

#include <algorithm>
#include <map>

#include "db/backup.h"
#include "db/integrity.h"
#include "db/restore.h"

namespace reliability {
namespace {

// The health check as kestrel-check runs it; the rules above the record layer (league
// ages, sort orders) judge contents, which a crash leaves old or new like any record.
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
  const std::vector<std::string> there = db::list_backups(dir);
  if (std::find(there.begin(), there.end(), folder) == there.end())
    return "the backup " + folder + " that the change log named is missing";
  db::BackupInfo info;
  if (std::string why = db::check_backup(dir, folder, info); !why.empty())
    return "the backup " + folder + " that the change log named does not check: " + why;
  return "";
}

}  // namespace

CrashChecker::CrashChecker(const std::string& before_dir) {
  const db::Findings found = health_check(before_dir);
  for (const db::Finding& f : found.kept())
    before_.insert({f.file, f.kind, f.record, f.field});
}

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

Verdict CrashChecker::judge(const std::string& dir, const std::vector<std::string>& promised,
                            const FolderImage* finished) const {
  // The next start of KESTREL, then the next run of kestrel-restore.
  db::finish_interrupted_restore(dir);
  const db::Recovery again = db::finish_interrupted_restore(dir);
  if (again.kind == db::Recovery::Kind::Failed)
    return {Verdict::Kind::Unrecoverable, db::recovery_text(again)};
  if (finished != nullptr) {
    if (std::string lost = data_file_lost(dir, *finished); !lost.empty())
      return {Verdict::Kind::Unrecoverable, "the ended job's work is lost: " + lost};
  }
  for (const std::string& folder : promised) {
    if (std::string why = promised_problem(dir, folder); !why.empty())
      return {Verdict::Kind::Unrecoverable, why};
  }
  bool needs_reindex = false;
  const std::string found = damage(dir, needs_reindex);
  if (found.empty())
    return {needs_reindex ? Verdict::Kind::NeedsReindex : Verdict::Kind::Sound, ""};
  // The user puts back the newest backup that checks.
  std::vector<std::string> backups = db::list_backups(dir);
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

std::vector<std::string> backups_named(const std::string& log_text) {
  std::vector<std::string> named;
  const std::string mark = std::string(db::kBackupDir) + "/";
  for (std::size_t at = log_text.find(mark); at != std::string::npos;
       at = log_text.find(mark, at + 1)) {
    const std::size_t from = at + mark.size();
    const std::size_t end = log_text.find_first_of(" ;,)\n", from);
    std::string folder = log_text.substr(from, end == std::string::npos ? end : end - from);
    if (!folder.empty() && std::find(named.begin(), named.end(), folder) == named.end())
      named.push_back(std::move(folder));
  }
  return named;
}

}  // namespace reliability
