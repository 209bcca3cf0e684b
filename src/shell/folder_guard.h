#pragma once
// This run's hold on its data folder: one writer at a time. Taken at start-up before any
// data file is opened (or taken over from the calling program), kept to the end of the
// process and handed on with the record files.

#include <stdexcept>

#include "state/shared_state.h"

namespace shell {

// Another program holds the data folder: this run ends before it writes anything.
class FolderInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes the lock of the data folder (or the one the calling program handed over),
// finishes a restore or a plan of changes that was interrupted there and names a job cut
// short there with its backup, each said in a message box. Throws FolderInUse when
// another copy of the program (or kestrel-restore) holds the folder, or when its lock
// file is not a plain file or has another name too. Where no lock can be had the run
// goes on without one: said in a message box unless the folder cannot be written by this
// user at all (missing, read-only).
void guard_data_folder(state::SharedState& s);

}  // namespace shell
