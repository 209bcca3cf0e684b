// Writing a plan's records and reindexing its files, without a screen.
#include "db/plan_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/control.h"
#include "db/change_log.h"
#include "db/charter.h"
#include "db/journal.h"
#include "db/loadspec.h"
#include "db/records.h"
#include "db/reindex_file.h"
#include "db/specs.h"
#include "system/dos_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace db {
namespace {

// The file work of a plan is done here: backing up, writing records in place and rebuilding
// indexes. A fresh plan calls back_up first, while one being recovered calls adopt_backup; both
// then go through write_records and reindex in that order, as the indexes are built from the
// records. A failure in those two steps is thrown as PlanStepFailed, on which the callers finish
// or undo the plan. The journal_ member and the state in s_ are shared by all steps of a run.
std::string name_of(int file, std::string_view extension) {
  return std::string(file_name(file)) + std::string(extension);
}

void add(std::vector<std::string>& names, const std::string& name) {
  if (std::ranges::count(names, name) == 0) names.push_back(name);
}

// A reindex that cannot read or write an index fails the plan's step: the plan is then
// finished again or undone, never left with a stale index.
class Unseen final : public ReindexTeller {
 public:
  void started(const state::SharedState&, int) override {}
  void taken(const state::SharedState&, int) override {}
  void index_unreadable(state::SharedState& s) override { fail(s, "cannot be read"); }
  void index_not_written(const state::SharedState& s) override { fail(s, "was not written"); }
  void finished(const state::SharedState&, int, const FileScan&, int) override {}

 private:
  // The callbacks return nothing, so throwing is how a failure gets out of reindex_file and ends
  // the step.
  [[noreturn]] static void fail(const state::SharedState& s, const char* what) {
    throw PlanStepFailed(s.file_name + ".DBI " + what + " (file error " +
                         std::to_string(s.file_error) + ")");
  }
};

// One record file opened for writing in place, flushed and closed when done.
class OpenRecords {
 public:
  explicit OpenRecords(const std::string& path) : path_(path) {
    // Without O_CREAT a missing record file is an error and isn't created empty.
    fd_ = sys::open_file(path, O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw PlanStepFailed("cannot open " + path + ": " + sys::open_error_text(errno));
  }
  ~OpenRecords() {
    // Only a run that failed before flush let go of the descriptor still has one to close here.
    if (fd_ >= 0) sys::close(fd_);
  }
  OpenRecords(const OpenRecords&) = delete;
  OpenRecords& operator=(const OpenRecords&) = delete;

  void write(const PlanRecord& r) {
    // Place 3 with records of 128 bytes starts at 2 * 128 = 256. Both factors are widened first,
    // so the product isn't limited to the range of int.
    const off_t at = static_cast<off_t>(r.place - 1) * static_cast<off_t>(r.after.size());
    const sys::IoResult w = sys::pwrite_all(fd_, r.after.data(), r.after.size(), at);
    if (w.error != 0) fail("cannot write", w.error);
  }
  void flush() {
    if (sys::fsync(fd_) != 0) fail("cannot flush", errno);
    const int fd = fd_;
    // Cleared before the close, so that the destructor doesn't close the same number again if the
    // close fails. No write can follow a flush.
    fd_ = -1;
    if (sys::close(fd) != 0) fail("cannot close", errno);
  }

 private:
  [[noreturn]] void fail(const char* what, int err) {
    throw PlanStepFailed(std::string(what) + " " + path_ + ": " + std::strerror(err));
  }
  std::string path_;
  int fd_ = -1;
};

}  // namespace

// Backup and recovery both take their names from here, so the two lists agree. Two records of one
// file that is also reindexed give its .DBR, .DBI and .DEL once each, and the charter's .DBR.
std::vector<std::string> plan_files(const std::vector<PlanRecord>& records,
                                    const std::vector<int>& reindexed) {
  std::vector<std::string> names;
  for (const PlanRecord& r : records) add(names, name_of(r.file, ".DBR"));
  for (int f : reindexed) {
    add(names, name_of(f, ".DBI"));
    add(names, name_of(f, ".DEL"));
    add(names, name_of(state::CHARTER, ".DBR"));
  }
  return names;
}

PlanRun::PlanRun(const std::string& data_dir, const std::string& job)
    : data_dir_(data_dir),
      journal_(job, data_dir,
               [this](const JournalNotice& notice) {
                 // A log failure is kept apart: it doesn't stop the plan, and it mustn't replace
                 // the notice from which back_up explains a failed backup.
                 if (notice.kind == JournalNotice::Kind::LogNotWritten) {
                   log_error_ = notice.error;
                 } else {
                   notice_ = notice;
                 }
               }),
      s_(std::make_unique<state::SharedState>()) {
  // This path ends in a slash and data_dir_ doesn't, which is why write_records adds one and
  // reindex passes this one on as it is.
  s_->data_dir = data_dir + "/";
  for (int f = 0; f < state::kFileCount; ++f) s_->specs[f] = make_spec(f, 0);
  s_->journal = &journal_;
}

// A reindex that threw hasn't reached its own close, so the files it left open are closed here.
PlanRun::~PlanRun() { close_record_files(*s_); }

std::string PlanRun::back_up(const std::vector<std::string>& names) {
  // The names must not be empty, as front() is used below. All are handed over before the backup
  // is asked for.
  for (const std::string& name : names) journal_.add(name);
  try {
    journal_.ensure_backup(names.front());
  } catch (const base::BackToMenu&) {
    return "no backup could be made (" + notice_.where + ": " + std::strerror(notice_.error) + ")";
  }
  return "";
}

std::string PlanRun::log_problem() const {
  if (log_error_ == 0) return "";
  return std::string(kLogName) + " could not be written (" + std::strerror(log_error_) + ")";
}

// Recovery keeps the first backup, because a new one could copy records the plan had already
// changed.
void PlanRun::adopt_backup(const std::string& folder, const std::vector<std::string>& names) {
  journal_.adopt_backup(folder, names);
}

void PlanRun::write_records(const std::vector<PlanRecord>& records) {
  for (int f = 0; f < state::kFileCount; ++f) {
    const std::string path = sys::host_path(data_dir_ + "/" + name_of(f, ".DBR"));
    std::unique_ptr<OpenRecords> file;
    for (const PlanRecord& r : records) {
      if (r.file != f) continue;
      if (file == nullptr) file = std::make_unique<OpenRecords>(path);
      file->write(r);
      // Reached only after the write went through, since a failed one throws.
      journal_record_written(*s_, r.file, r.place, r.before, r.after);
    }
    // Each file is flushed before the next is opened, so the records are on disk before the caller
    // reindexes or removes the journal.
    if (file != nullptr) file->flush();
  }
}

void PlanRun::reindex(const std::vector<int>& files) {
  if (files.empty()) return;
  try {
    if (!OPENCHARTER(*s_)) throw PlanStepFailed("there is no CHARTER.DBR in " + data_dir_);
    // All specifications are loaded before the first index is rebuilt, so a failed load leaves the
    // indexes untouched.
    for (int f : files) LOADSPEC(*s_, f, s_->data_dir);
    Unseen teller;
    for (int f : files) reindex_file(*s_, f, teller);
  } catch (const base::RuntimeError& e) {
    // The callers catch PlanStepFailed, so a runtime error is turned into one to reach their
    // recovery.
    throw PlanStepFailed("the reindex stopped with error " + std::to_string(e.number) +
                         (e.path.empty() ? "" : " (" + e.path + ")"));
  }
  close_record_files(*s_);
}

}  // namespace db
