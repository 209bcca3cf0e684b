#pragma once
// The journal of one writing job: the backup of every file the job may change, made
// before its first write, and the job's lines in the change log KESTREL.LOG. What goes
// wrong is reported, as it happens, to the teller the job gives; the journal shows
// nothing itself.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/change_log.h"
#include "state/shared_state.h"

namespace db {

// What the user is to be told of a job's journal.
struct JournalNotice {
  enum class Kind {
    NoBackup,       // the backup could not be made: nothing is written, the job stops
    LogNotWritten,  // a log line could not be written: told once a job, the job goes on
  };
  Kind kind = Kind::NoBackup;
  int error = 0;      // errno of the failure
  std::string where;  // for NoBackup: the path the backup failed on
};

using JournalTeller = std::function<void(const JournalNotice&)>;

class Journal final : public state::JobJournal {
 public:
  // The journal of the job `job` over the data directory (a host path), its log there.
  Journal(std::string job, std::string data_dir, JournalTeller tell);

  // Whether the job has begun to write: its backup is made.
  bool begun() const { return !covered_.empty(); }
  // How many backup folders the job made (one, and one more for each file that turned
  // up after it).
  int backups_made() const { return backups_made_; }
  // Whether the job has begun to write and not yet done.
  bool unfinished() const { return begun() && !finished_; }
  void finish() { finished_ = true; }
  // The record written last, named for the line of a job cut short.
  void written(std::string text) { last_written_ = std::move(text); }
  // Why the job ended early: the first cause given.
  void set_cause(std::string why) {
    if (cause_.empty()) cause_ = std::move(why);
  }

  // A file (its name in the data directory) the job may change.
  void add(const std::string& name);
  // Whether the file is backed up, so the job may have written it.
  bool covers(const std::string& name) const;
  // The folders under BACKUP/ of the job's backups, the first made first.
  const std::vector<std::string>& backups() const { return backups_; }

  // The job's entry in BACKUP/ (db/running_job.h) naming its backups, written before
  // its first write; one that cannot be written is told as a backup that could not be
  // made and ends the job (base::BackToMenu).
  void mark_running();
  // The entry removed once all the job wrote is on disk: 0 or the errno.
  int clear_running();

  // The backup of every file of the job, made once; a file that turns up later (a
  // scope joined after the backup) gets a backup of its own before it is written. A
  // backup that cannot be made is told and ends the job (base::BackToMenu).
  void ensure_backup(const std::string& name);

  // The folder under BACKUP/ of the job's first backup; "" before it is made.
  const std::string& backup_folder() const { return backup_folder_; }

  // Files a backup made earlier (by the job this one finishes) covers already.
  void adopt_backup(std::string folder, const std::vector<std::string>& names);

  // One line: time, job, then the text.
  void note(std::string_view text);

  // The line of a job left part way: why, and after which record.
  void note_cut_short();

 private:
  std::string job_;
  std::string data_dir_;
  JournalTeller tell_;
  ChangeLog log_;
  std::vector<std::string> names_;
  std::vector<std::string> covered_;
  std::vector<std::string> backups_;
  std::string backup_folder_;
  std::string last_written_;
  std::string cause_;
  int backups_made_ = 0;
  bool finished_ = false;
  bool log_failure_told_ = false;
};

}  // namespace db
