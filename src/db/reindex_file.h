#pragma once
// Reindexing one file, as Reindex All Files does it and as a plan does it for a file
// whose index key changed: the index and the deleted-record list rebuilt from the
// record file, the live count saved in the charter record. What happens on the way is
// told to the caller, which shows it (the job) or takes it as a failure (a plan).

#include "db/reindex_scan.h"
#include "state/shared_state.h"

namespace db {

class ReindexTeller {
 public:
  virtual ~ReindexTeller() = default;
  // The file's reindex begins (s.file_name is the file's).
  virtual void started(const state::SharedState& s, int file) = 0;
  // A live record was taken into the index.
  virtual void taken(const state::SharedState& s, int record) = 0;
  // The old index could not be read (s.file_error holds the code); must not return
  // when the reindex is not to go on.
  virtual void index_unreadable(state::SharedState& s) = 0;
  // The new index could not be written (s.file_error holds the code).
  virtual void index_not_written(const state::SharedState& s) = 0;
  // The index and the list are written; the counts follow in the change log.
  virtual void finished(const state::SharedState& s, int file, const FileScan& scan,
                        int capacity) = 0;
};

// Reindexes file `f` (LEAGUE .. SPONSORS) of the shared state, whose record files and
// charter are open: index, deleted-record list, the count in the charter record, and
// its lines in the running job's change log.
void reindex_file(state::SharedState& s, int f, ReindexTeller& teller);

}  // namespace db
