#pragma once
// Start-up: the shared state set up for the run, from the calling program's hand-over
// or, on a start of its own, from KS.INI and the data files.

#include <string>

#include "state/shared_state.h"

namespace shell {

// Where the data folder of a start on its own was named.
enum class FolderSource { KsIni, Option, Environment };

// Sets the start-up items, takes a state handed over by a sibling program if there is
// a valid one (a rejected one is reported), and otherwise reads KS.INI and opens the
// charter and the five other record files itself, reporting each one that cannot be
// opened. A nonempty data_folder (any host path) is the data folder of a start on its
// own in place of the one KS.INI names.
void start_up(state::SharedState& s, const std::string& data_folder = "",
              FolderSource source = FolderSource::Option);

// Opens the charter (db::OPENCHARTER). Without a CHARTER.DBR there is nothing to work
// on: the record files are closed and control goes to the utilities program, which
// makes one, with request code 2.
void open_charter(state::SharedState& s);

// The data directory text for a host folder: its full path, ending with "\".
std::string data_dir_text(const std::string& folder);

}  // namespace shell
