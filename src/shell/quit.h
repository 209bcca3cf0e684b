#pragma once
// Quit to DOS: the record counters saved, the files closed, the screen cleared.

#include <string>

#include "state/shared_state.h"

namespace shell {

// The lines left on the screen after the program ends.
inline constexpr const char* kBackupReminder = "   REMEMBER TO BACKUP YOUR DATA FILES OFTEN!";
inline constexpr const char* kNothingSaved = "   NO DATA FILES WERE OPEN: NOTHING WAS SAVED.";

// Saves the counters in the charter record (when the charter is open), closes the
// record files, dissolves the screen to 7 on 0, writes the farewell lines (below the
// reminder, the backups this run's jobs made: how many, where, and the command that
// lists them and puts one back) and gives the terminal back with them left in view.
// Returns those lines (with their line ends). Errors here are not handled: the caller
// ends the program on them.
std::string quit_program(state::SharedState& s);

}  // namespace shell
