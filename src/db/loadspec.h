#pragma once
// LOADSPEC: one file's specification into the shared state, its record file opened.

#include <string>

#include "state/shared_state.h"

namespace db {

// Fills the specification of `file` (0..5) in the shared state, opens directory + name +
// ".DBR" on channel file + 1 (created empty when missing), reads record 1 into the record
// image and leaves file name, channel and entry length as the current ones. The loading
// message goes to row 25. A file number outside 0..5 is run-time error 39; errors of the
// record file are run-time errors.
void LOADSPEC(state::SharedState& s, int file, const std::string& dir);

}  // namespace db
