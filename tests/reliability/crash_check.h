#pragma once
// What a user's next steps make of a folder that a power cut left: the next start
// finishes a restore that was cut short, so does the next kestrel-restore run, and then
// the health check judges the folder. It must be sound, or show only what Reindex All
// Files mends, or name damage that the newest backup that checks mends (a field torn
// across a sector, which no check sees, must be named by the next start with the
// backup that mends it); every backup that the job had named in its change log must be
// there and check; and once the job has ended, the data files are as it left them and
// the start names nothing cut short.

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "crash_states.h"
#include "db/running_job.h"

namespace reliability {

struct Verdict {
  enum class Kind {
    Sound,
    NeedsReindex,   // only what Reindex All Files mends
    CutShortNamed,  // the next start named the job cut short, and its backup mends it
    FromBackup,     // the health check named damage that the newest backup mends
    Unrecoverable,
  };
  Kind kind = Kind::Sound;
  std::string why;  // for Unrecoverable
};

class CrashChecker {
 public:
  // The findings of the folder before the job are its own, not the crash's.
  explicit CrashChecker(const std::string& before_dir);

  // What is known of the state besides its folder.
  struct State {
    std::vector<std::string> promised;      // the backups the change log had named
    const FolderImage* finished = nullptr;  // the folder as the job left it, once it ended
    std::string torn;                       // a field torn by the stop (torn_field)
  };

  // Recovers the folder (a host path) as the user would, then judges it; the folder is
  // changed (a backup may be put back).
  Verdict judge(const std::string& dir, const State& state) const;

 private:
  using Key = std::tuple<std::string, std::string, int, std::string>;  // file, kind, record, field
  // What the health check finds that Reindex All Files does not mend and the folder did
  // not have before: "" when nothing, else the first such finding in words.
  std::string damage(const std::string& dir, bool& needs_reindex) const;
  // The backups a start named for a job cut short put back: "" when the folder is then
  // sound, else what is wrong.
  std::string put_back_named(const std::string& dir, const db::RunningJob& cut) const;

  std::set<Key> before_;
};

// The first data file whose bytes in `dir` differ from the finished folder's, "" when none.
std::string data_file_lost(const std::string& dir, const FolderImage& finished);

// The first field of a record file that is neither its bytes before the run nor those of
// a whole record the run wrote there (a write torn inside the field), "" when none.
std::string torn_field(const FolderImage& now, const FolderImage& before,
                       const Recording& recording);

// The backups a change log names ("BACKUP/<folder>"), in the order named.
std::vector<std::string> backups_named(const std::string& log_text);

}  // namespace reliability
