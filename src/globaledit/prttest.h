#pragma once
// PRTTEST: the printer check around a printout, and the printed field list of the
// current file that the global edit offers.

#include <string>

#include "console/key_services.h"

#include "state/shared_state.h"

namespace globaledit {

inline constexpr int kAboutToPrint = 1;
inline constexpr int kPrintingDone = 2;

// Tests printer port 1. Not ready: the " PRINTER NOT READY " message, and true comes
// back (with the key that closed the message in *answer when given). Ready: shows
// (mode 1) or erases (mode 2) the "Printing to" notice at (row, col).
bool PRTTEST(int mode, int row, int col, const std::string& device, int monochrome, int notice_attr,
             int erase_attr, console::KeyEvent* answer = nullptr);

// Runs PRTTEST at row 22, column 20 until the printer is ready (true), or until the user
// gives up with Esc or a right click at the not-ready message (false).
bool printer_check_loop(state::SharedState& state, int mode);

// Prints the numbers, labels and display lengths of the current file's fields in two
// columns, framed by the printer start and end texts. Given up at the not-ready
// message, the list is shown on the screen instead.
void print_field_list(state::SharedState& state);

}  // namespace globaledit
