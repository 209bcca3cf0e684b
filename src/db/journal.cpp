// The job journal: the backup before a job's first write, and its change log lines.
#include "db/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/control.h"
#include "db/backup.h"
#include "db/change_log.h"
#include "db/specs.h"
#include "system/dos_path.h"
#include "system/files.h"
#include "system/path_parts.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"
#include "toolkit/msgbox.h"

namespace db {

// What one job has backed up and where its log goes.
class Journal final : public state::JobJournal {
 public:
  Journal(std::string job, std::string data_dir)
      : job_(std::move(job)),
        data_dir_(std::move(data_dir)),
        log_(data_dir_ + "/" + std::string(kLogName)) {}

  const std::string& job() const { return job_; }

  // Whether the job has begun to write (its backup is made) and not yet done.
  bool unfinished() const { return !covered_.empty() && !finished_; }
  void finish() { finished_ = true; }
  void written(std::string text) { last_written_ = std::move(text); }
  void set_cause(std::string why) {
    if (cause_.empty()) cause_ = std::move(why);
  }

  // The line of a job left part way: why, and after which record.
  void note_cut_short(state::SharedState& s) {
    std::string text = "job cut short";
    if (!cause_.empty()) text += " (" + cause_ + ")";
    text += last_written_.empty() ? " before any record was written" : " after " + last_written_;
    note(s, text);
  }
  const std::string& data_dir() const { return data_dir_; }

  void add(const std::string& name) {
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
  }

  // The backup of every file of the job, made once; a file that turns up later (a
  // scope joined after the backup) gets a backup of its own before it is written.
  void ensure_backup(state::SharedState& s, const std::string& name) {
    add(name);
    std::vector<std::string> missing;
    for (const std::string& n : names_) {
      if (std::find(covered_.begin(), covered_.end(), n) == covered_.end()) missing.push_back(n);
    }
    if (missing.empty()) return;
    BackupResult made = make_backup(data_dir_, job_, missing, std::time(nullptr));
    if (made.error != 0) refuse(s, made);
    covered_.insert(covered_.end(), missing.begin(), missing.end());
    note(s, "backup " + std::string(kBackupDir) + "/" + made.info.folder + " of " +
                copied_text(made.info));
    if (BackupProblem pruned = prune_backups(data_dir_, kBackupsKept); pruned.error != 0) {
      note(s,
           "old backups not removed: " + pruned.where + ": " + sys::open_error_text(pruned.error));
    }
  }

  // One line: time, job, then the text; a failure is told once per job.
  void note(state::SharedState& s, std::string_view text) {
    int err = log_.append(log_time(std::time(nullptr)) + " | " + job_ + " | " + std::string(text));
    if (err == 0 || log_failure_told_) return;
    log_failure_told_ = true;
    toolkit::MSGBOX(fit(" CHANGE LOG NOT WRITTEN (" + log_reason(err) + ") - THE JOB GOES ON "),
                    s.monochrome, s.mouse);
  }

 private:
  static constexpr std::size_t kMessageWidth = 72;

  static std::string reason(int err) {
    switch (err) {
      case ENOSPC:
      case EDQUOT: return "DISK FULL";
      case EACCES:
      case EPERM: return "NO PERMISSION";
      case EROFS: return "READ-ONLY DISK";
      case ELOOP: return "A LINK";
      case EINVAL: return "NOT A PLAIN FILE";
      case EOVERFLOW: return "DAMAGED, LARGER THAN ITS FORMAT ALLOWS";
      default: return std::strerror(err);
    }
  }

  // The log names itself when it is what is wrong.
  static std::string log_reason(int err) {
    if (err == ELOOP || err == EINVAL) return std::string(kLogName) + " IS " + reason(err);
    return reason(err);
  }

  // "3 files" copied; files that did not exist are counted apart.
  static std::string copied_text(const BackupInfo& info) {
    const auto copied = std::count_if(info.files.begin(), info.files.end(),
                                      [](const BackupFile& f) { return f.present; });
    const auto absent = static_cast<long>(info.files.size()) - copied;
    std::string text = std::to_string(copied) + (copied == 1 ? " file" : " files");
    if (absent > 0) text += " (" + std::to_string(absent) + " not there)";
    return text;
  }

  static std::string fit(std::string text) {
    if (text.size() > kMessageWidth) text.resize(kMessageWidth);
    return text;
  }

  // Why and where, the path cut from the left to fit the box; nothing was written.
  [[noreturn]] void refuse(state::SharedState& s, const BackupResult& made) {
    std::string head = " NO BACKUP (" + reason(made.error) + "): ";
    std::string tail = " - NOTHING CHANGED ";
    std::string where = made.where;
    const std::size_t fixed = head.size() + tail.size();
    const std::size_t room = std::max<std::size_t>(
        fixed < kMessageWidth ? kMessageWidth - fixed : 0, 4);
    if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
    toolkit::MSGBOX(fit(head + where + tail), s.monochrome, s.mouse);
    throw base::BackToMenu{};
  }

  std::string job_;
  std::string data_dir_;
  ChangeLog log_;
  std::vector<std::string> names_;
  std::vector<std::string> covered_;
  std::string last_written_;
  std::string cause_;
  bool finished_ = false;
  bool log_failure_told_ = false;
};

namespace {

// The running job's journal: only JobScope puts one into the state.
Journal* running(const state::SharedState& s) { return static_cast<Journal*>(s.journal); }

std::string_view extension(unsigned part) {
  switch (part) {
    case kRecordFile: return ".DBR";
    case kIndexFile: return ".DBI";
    default: return ".DEL";
  }
}

// The host path of a file of the data directory.
std::string data_file(const state::SharedState& s, int file, unsigned part) {
  return sys::host_path(s.data_dir + std::string(file_name(file)) + std::string(extension(part)));
}

void add_files(const state::SharedState& s, Journal& journal, const std::vector<JobFile>& files) {
  for (const JobFile& f : files) {
    for (unsigned part : {kRecordFile, kIndexFile, kDeletedFile}) {
      if ((f.parts & part) != 0) journal.add(sys::base_name(data_file(s, f.file, part)));
    }
  }
}

}  // namespace

std::vector<JobFile> reindex_files() {
  std::vector<JobFile> files{{state::CHARTER, kRecordFile}};
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f)
    files.push_back({f, kIndexFile | kDeletedFile});
  return files;
}

// The job's journal, or the outer job's when one is running already.
JobScope::JobScope(state::SharedState& s, std::string_view job, const std::vector<JobFile>& files)
    : s_(s), unwinding_(std::uncaught_exceptions()) {
  if (s.journal == nullptr) {
    std::string dir = sys::directory_of(sys::host_path(s.data_dir + std::string(kLogName)));
    own_ = std::make_unique<Journal>(std::string(job), dir);
    s.journal = own_.get();
  }
  add_files(s, *running(s), files);
}

JobScope::~JobScope() {
  if (own_ == nullptr) return;
  if (std::uncaught_exceptions() > unwinding_ && own_->unfinished()) {
    // Logging must not throw while the job unwinds; a failure was told on screen already.
    try {
      own_->note_cut_short(s_);
    } catch (...) {
    }
  }
  s_.journal = nullptr;
}

void JobScope::ended_early(const std::string& why) {
  if (Journal* journal = running(s_)) journal->set_cause(why);
}

void journal_before_write(state::SharedState& s, const std::string& host_path) {
  if (Journal* journal = running(s)) journal->ensure_backup(s, sys::base_name(host_path));
}

// The record as it is on disk before it is overwritten.
std::string journal_before_record(state::SharedState& s, int fd, int file, int record, int length) {
  if (s.journal == nullptr) return "";
  journal_before_write(s, data_file(s, file, kRecordFile));
  std::string bytes(static_cast<std::size_t>(length), ' ');
  off_t at = static_cast<off_t>(record - 1) * static_cast<off_t>(length);
  sys::IoResult r = sys::pread_full(fd, bytes.data(), bytes.size(), at);
  if (r.error != 0) {
    throw base::RuntimeError{sys::runtime_error_for_errno(r.error),
                             s.data_dir + std::string(file_name(file)) + ".DBR"};
  }
  return r.done == 0 ? "" : bytes;
}

// Records are named as the screens number them: the place in the file less one (the
// first record holds no data); the charter has its one record.
void journal_record_written(state::SharedState& s, int file, int record, std::string_view old_bytes,
                            std::string_view new_bytes) {
  Journal* journal = running(s);
  if (journal == nullptr) return;
  const std::string changes = describe_changes(s.specs[static_cast<std::size_t>(file)], old_bytes,
                                               new_bytes);
  const std::string which = file == state::CHARTER ? "charter record"
                                                   : "record " + std::to_string(record - 1);
  journal->written(std::string(file_name(file)) + " " + which);
  if (changes == kNoChange) return;
  journal->note(s, std::string(file_name(file)) + " | " + which + " | " + changes);
}

void journal_finished(state::SharedState& s) {
  if (Journal* journal = running(s)) journal->finish();
}

void journal_note(state::SharedState& s, std::string_view text) {
  if (Journal* journal = running(s)) journal->note(s, text);
}

}  // namespace db
