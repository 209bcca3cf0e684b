#pragma once
// The entry of a writing job in BACKUP/: written and flushed once the job's backup is
// made and before its first write, removed once all it wrote is on disk. An entry that
// a start finds was left by a job that the program or the machine stopped part way:
// a record it was writing may be torn across a disk sector, which no check can tell
// from a right value, so the start says so and names the backup of the files as they
// were, and logs it in KESTREL.LOG. A restore that puts back whole every file the job
// may have written settles it too.

#include <string>
#include <string_view>
#include <vector>

#include "db/backup.h"

namespace db {

inline constexpr std::string_view kRunningJobName = "RUNNING.JNL";  // in BACKUP/

struct RunningJob {
  bool found = false;     // an entry is there
  bool readable = false;  // and could be read
  std::string job;
  std::vector<std::string> backups;  // folders under BACKUP/, the first made first
};

// Writes the entry whole, never through a link (replace_own_file). Returns 0 or the
// errno of the failure.
int note_running_job(const std::string& data_dir, std::string_view job,
                     const std::vector<std::string>& backups);

// Removes the entry, BACKUP/ flushed; one that is not there is no failure.
int clear_running_job(const std::string& data_dir);

// The entry left in the data folder, if any.
RunningJob running_job_left(const std::string& data_dir);

// At a start: an entry left behind is logged as a job cut short and removed; what it
// said is returned (found false when there was none).
RunningJob settle_running_job(const std::string& data_dir);

// What a restore did with an entry left behind.
struct RestoredJob {
  RunningJob entry;      // found false when there was none
  bool settled = false;  // it was logged and removed
};

// After a restore put the files of `restored` back whole: an entry whose job's backups
// hold only files the restore put back is logged as put right and removed. One that
// cannot be read, or names a backup that does not check or a file the restore did not
// put back, is left for the next start to tell.
RestoredJob settle_restored_job(const std::string& data_dir, const BackupInfo& restored);

}  // namespace db
