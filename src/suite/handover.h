#pragma once
// Handing control to another program of the suite: the sibling's program file takes
// this process's place (on Windows this one waits for it and ends with its exit code)
// and receives the shared state and the open record files.

#include "state/shared_state.h"

namespace suite {

// Program names of the siblings.
inline constexpr const char* kMainProgram = "HARRIER";
inline constexpr const char* kUtilitiesProgram = "PLOVER";

// Starts program directory + program_to_run + ".EXE" in place of this program, with
// the state written to a state file (see state_file.h) and the record files left open.
// When the program file is missing it shows " PUT DISK WITH `...' & RETRY " and
// enters the main menu. Never returns.
[[noreturn]] void HANDOVER(state::SharedState& s);

}  // namespace suite
