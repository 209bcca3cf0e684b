#pragma once
// The main menu: the program's only loop, and the one place that catches a job's way
// back (base::BackToMenu) and its run-time errors (base::RuntimeError).

#include <string>

#include "shell/startup.h"
#include "state/shared_state.h"

namespace shell {

// Fills the menu texts of the main menu.
void fill_menu_texts(state::SharedState& s);

// Starts up, then runs the main menu until Quit; returns the lines Quit leaves on the
// screen. A closed terminal (base::TerminalClosed) and an error during Quit pass to
// the caller; a hand-over to a sibling program does not return at all.
// data_folder and source are those of start_up.
std::string run(state::SharedState& s, const std::string& data_folder = "",
                FolderSource source = FolderSource::Option);

}  // namespace shell
