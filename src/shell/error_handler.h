#pragma once
// The one handler of numbered run-time errors: the message, then the main menu.

#include <string>

#include "state/shared_state.h"

namespace shell {

// "KESTREL V1.4 - " and the error's text; the file-name and path errors add the
// current path in quotes.
std::string error_message(const state::SharedState& s, int number);

// Shows the error's message in the message box.
void report_error(state::SharedState& s, int number);

}  // namespace shell
