// After Reindex All Files: the index and deleted-record checks on what it wrote.
#include "db/reindex_check.h"

#include <string>

#include "db/integrity.h"
#include "db/journal.h"
#include "system/dos_path.h"
#include "toolkit/msgbox.h"

namespace db {

// The reindex should never leave a problem; any it does is logged and shown once.
void check_reindexed(state::SharedState& s) {
  FolderBytes bytes;
  read_folder(sys::host_path(s.data_dir), bytes);
  const Findings findings = check_indexes(bytes, {});
  if (findings.empty()) return;
  for (const Finding& f : findings.kept()) {
    journal_note(s, "self-check: " + f.file +
                        (f.record > 0 ? " record " + std::to_string(f.record) : "") + ": " +
                        f.problem);
  }
  const std::string count = std::to_string(findings.total()) +
                            (findings.total() == 1 ? " PROBLEM" : " PROBLEMS");
  toolkit::MSGBOX(" SELF-CHECK AFTER THE REINDEX: " + count + " - SEE KESTREL.LOG ", s.monochrome,
                  s.mouse);
}

}  // namespace db
