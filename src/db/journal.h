#pragma once
// The safety net around the jobs that write: before a job's first write every file it
// may change is backed up, and every record it writes is logged in KESTREL.LOG.
// A job opens a JobScope at its start; the record layer asks the journal through the
// hooks below, which do nothing outside a job. What the journal reports
// (db/job_journal.h) is shown here, in the message box, as it happens.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/control.h"
#include "state/shared_state.h"

namespace db {

class Journal;

// The parts of a file that a job may change.
inline constexpr unsigned kRecordFile = 1;   // .DBR
inline constexpr unsigned kIndexFile = 2;    // .DBI
inline constexpr unsigned kDeletedFile = 4;  // .DEL

struct JobFile {
  int file = 0;
  unsigned parts = 0;
};

// What a reindex changes: the index and deleted-record lists of LEAGUE .. SPONSORS and
// the charter record.
std::vector<JobFile> reindex_files();
// What a reindex of one of those files changes: its index and deleted-record list and the
// charter record.
std::vector<JobFile> reindex_files(int file);

// The journal of one job: from construction to destruction the shared state's journal.
// While a restore journal or a plan's journal is left in the data folder (db/restore.h,
// db/plan.h) no job begins: the constructor says so in the message box and enters the
// main menu (base::BackToMenu).
// A scope opened inside another job's (the reindex after the league ages) joins it:
// its files are added to the outer job's backup. A job that had begun to write and is
// left by an exception (Esc, a closed terminal, an error) is logged as cut short, after
// the last record it wrote, unless it had said that its work was done.
class JobScope {
 public:
  JobScope(state::SharedState& s, std::string_view job, const std::vector<JobFile>& files);
  ~JobScope();
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;

  // Runs the job's body; why it ended early, when it does, goes into the log line. The
  // records written are flushed to disk however the job ends, so that a power cut after
  // it cannot take back what it did, and then its entry in BACKUP/ is removed; a flush
  // or a removal that fails is a run-time error.
  template <typename Body>
  void run(Body body) {
    try {
      body();
    } catch (const base::BackToMenu&) {
      ended_early("stopped");
      flush_records();
      throw;
    } catch (const base::TerminalClosed&) {
      ended_early("the terminal was closed or the program was told to end");
      flush_records_quietly();
      throw;
    } catch (const base::RuntimeError& e) {
      ended_early("error " + std::to_string(e.number));
      flush_records_quietly();
      throw;
    }
    flush_records();
  }

 private:
  void ended_early(const std::string& why);
  // The record files the job has written, flushed (a job joined to another's leaves it
  // to the outer one); base::RuntimeError when one cannot be.
  void flush_records();
  // The same while another failure is already on its way to the user.
  void flush_records_quietly() noexcept;

  state::SharedState& s_;
  std::unique_ptr<Journal> own_;
  int unwinding_ = 0;  // exceptions in flight when the scope opened
};

// Before a job writes the file (a host path in the data directory): makes the job's
// backup on its first write. A backup that cannot be made shows why and where in the
// message box and enters the main menu, before anything is written.
void journal_before_write(state::SharedState& s, const std::string& host_path);

// Before record `record` of `file` is written on the descriptor: the backup as above;
// returns the record's bytes as they are now (empty outside a job or past the file's end).
std::string journal_before_record(state::SharedState& s, int fd, int file, int record, int length);

// After the record was written: its log line with the fields that changed (none when
// nothing did), or with every value of a new record (old_bytes empty).
void journal_record_written(state::SharedState& s, int file, int record, std::string_view old_bytes,
                            std::string_view new_bytes);

// The current job has done all its work: what comes after (its last prompt, the way
// back to the menu) does not cut it short.
void journal_finished(state::SharedState& s);

// A line of the current job's own (the counts of a reindexed file).
void journal_note(state::SharedState& s, std::string_view text);

}  // namespace db
