#pragma once
// The six files as a handed-over state is checked against them: db's file tables in
// the form the hand-over takes.

#include "suite/state_file.h"

namespace shell {

// The names, record lengths and index entry lengths of the six files.
suite::FileShapes file_shapes();

}  // namespace shell
