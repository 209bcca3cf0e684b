#pragma once
// What a user's next steps make of a folder that a power cut left: the next start
// finishes a restore that was cut short, so does the next kestrel-restore run, and then
// the health check judges the folder. It must be sound, or show only what Reindex All
// Files mends, or name damage that the newest backup that checks mends; every backup
// that the job had named in its change log must be there and check; and once the job
// has ended, the data files are as it left them.

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "crash_states.h"

namespace reliability {

struct Verdict {
  enum class Kind { Sound, NeedsReindex, FromBackup, Unrecoverable };
  Kind kind = Kind::Sound;
  std::string why;  // for Unrecoverable
};

class CrashChecker {
 public:
  // The findings of the folder before the job are its own, not the crash's.
  explicit CrashChecker(const std::string& before_dir);

  // Recovers the folder (a host path) as the user would, then judges it; the folder is
  // changed (a backup may be put back). `finished`: the folder as the ended job left it,
  // for a stop after its end.
  Verdict judge(const std::string& dir, const std::vector<std::string>& promised,
                const FolderImage* finished = nullptr) const;

 private:
  using Key = std::tuple<std::string, std::string, int, std::string>;  // file, kind, record, field
  // What the health check finds that Reindex All Files does not mend and the folder did
  // not have before: "" when nothing, else the first such finding in words.
  std::string damage(const std::string& dir, bool& needs_reindex) const;

  std::set<Key> before_;
};

// The first data file whose bytes in `dir` differ from the finished folder's, "" when none.
std::string data_file_lost(const std::string& dir, const FolderImage& finished);

// The backups a change log names ("BACKUP/<folder>"), in the order named.
std::vector<std::string> backups_named(const std::string& log_text);

}  // namespace reliability
