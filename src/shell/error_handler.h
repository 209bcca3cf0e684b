#pragma once
// The one handler of numbered run-time errors: the message, then the main menu.

#include <string>

#include "base/control.h"
#include "state/shared_state.h"

namespace shell {

// "KESTREL V1.4 - " and the error's text, then in quotes the file the error names; the
// file-name and path errors that name none add the current path.
std::string error_message(const state::SharedState& s, const base::RuntimeError& error);

// The message cut to `width` characters: a path too long is cut in its folder part
// (shown as "..." and the folder's end), so that the file's name stays whole.
std::string fit_message(const state::SharedState& s, const base::RuntimeError& error,
                        std::size_t width);

// Shows the error's message in the message box.
void report_error(state::SharedState& s, const base::RuntimeError& error);

}  // namespace shell
