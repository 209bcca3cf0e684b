#pragma once
// Putting a backup back into the data folder so that an interruption can be found and
// finished. Before the first file is replaced, a journal naming the backup and the
// backup of the files as they were (made by the caller) is on disk; it is removed after
// the last one. The next restore, or the next start of KESTREL, finds a journal left
// behind and finishes that restore, or undoes it when its backup no longer checks;
// while it is left, no job writes and pruning keeps the backups it names.
// Every restore is logged in KESTREL.LOG.

#include <string>
#include <string_view>

#include "db/backup.h"

namespace db {

inline constexpr std::string_view kRestoreJournalName = "RESTORE.JNL";  // in BACKUP/
inline constexpr std::string_view kRestoreJob = "restore";

// CHARTER, LEAGUE, TEAMS, ADULTS, PLAYER or SPONSORS with .DBR, .DBI or .DEL, in any case.
bool is_suite_data_file(std::string_view name);

// Whether a backup may be put back: "" when it names only the suite's data files, else
// what it names besides.
std::string restorable(const BackupInfo& backup);

// Puts a checked backup back: journal, each file replaced whole (a file the backup lists
// as absent removed; no executable bit kept), log lines, journal removed. `before` is the
// folder of the backup of the files as they were. Returns "" or what failed; after a
// failure the journal stays for the next run to finish.
std::string restore_with_journal(const std::string& data_dir, const BackupInfo& backup,
                                 const std::string& before);

// What the search for an interrupted restore found and did.
struct Recovery {
  enum class Kind {
    None,        // no interrupted restore
    Finished,    // the backup checked and is now wholly back
    RolledBack,  // the backup no longer checked: the files as they were are back
    Failed,      // neither could be done; the journal stays
  };
  Kind kind = Kind::None;
  std::string backup;   // the backup that was being put back
  std::string before;   // the backup of the files as they were
  std::string problem;  // for RolledBack and Failed: why
  BackupInfo restored;  // for Finished: the backup as it was checked and put back
};

// Whether a journal is left in the data folder (a link to a file or a FIFO counts too).
bool restore_interrupted(const std::string& data_dir);

// What a journal left in the data folder still needs: the backup being put back and the
// backup of the files as they were. A journal that cannot be read may need any backup.
struct PendingRestore {
  bool pending = false;   // a journal is left
  bool readable = false;  // and it could be read: the two folders are its own
  std::string backup;
  std::string before;

  // Whether the backup folder may still be needed to finish or undo the restore.
  bool needs(const std::string& folder) const {
    return pending && (!readable || folder == backup || folder == before);
  }
};

PendingRestore pending_restore(const std::string& data_dir);

// Finishes a restore that was cut short, as said above; logged like a restore.
Recovery finish_interrupted_restore(const std::string& data_dir);

// One line for the user about a recovery (Kind::None: "").
std::string recovery_text(const Recovery& recovery);

}  // namespace db
