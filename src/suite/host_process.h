#pragma once
// What the hand-over needs of the host: the program file, the environment, a private
// file for the state, and the start of the sibling program. Each platform has its
// own (src/suite/unix, src/suite/win32).

#include <string>
#include <string_view>

#include "state/shared_state.h"

namespace suite::host {

// Whether the program file is there to be started.
bool can_run(const std::string& program);

// Writes the bytes into a new file only this user can read and returns its path, or
// "" when it cannot be written (nothing is left behind then).
std::string write_private_file(const std::string& bytes);

void set_variable(const char* name, const std::string& value);
void clear_variable(const char* name);

// Starts the program in place of this one, the record files of the state left open
// for it and the terminal handed to it with the notice left in view while it starts.
// Returns only when it could not be started, with the terminal taken back.
void run_in_place(const std::string& program, const state::SharedState& s,
                  std::string_view notice);

}  // namespace suite::host
