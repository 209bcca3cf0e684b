#pragma once
// The state file that carries the shared state from one program of the suite to the
// next. The format is written down in docs/handover.md; the receiver treats the file
// as hostile input and checks every item before it uses any.

#include <string>
#include <string_view>

#include "state/shared_state.h"

namespace suite {

// The environment variable that names the state file for the started program.
inline constexpr const char* kStateVariable = "KESTREL_SUITE_STATE";

// The format versions: 2 differs from 1 only in a data directory longer than 255 bytes.
// A state is written as version 1 whenever its data directory fits, so that a program
// that reads only version 1 still takes it; both are accepted.
inline constexpr int kStateFormatVersion = 1;
inline constexpr int kLongPathStateVersion = 2;

// Largest state file accepted, in bytes.
inline constexpr std::size_t kStateFileMax = 4 * 1024 * 1024;

// The state file's bytes for the handed-over items of the state.
std::string format_state(const state::SharedState& s);

// Reads state file bytes into `into`. Returns "" when the bytes are a valid state;
// otherwise what is wrong, and `into` is left as it was. Descriptors are not checked
// here (see check_channels), so any bytes can be parsed safely in isolation.
std::string parse_state(std::string_view bytes, state::SharedState& into);

// Checks that every record file named in the state is an open descriptor of a regular
// file. Returns "" or what is wrong.
std::string check_channels(const state::SharedState& s);

// Writes the state into a new private temporary file and returns its path, or ""
// when it cannot be written.
std::string write_state_file(const state::SharedState& s);

// What a start found in its environment.
struct Received {
  enum class Kind { None, Valid, Malformed };
  Kind kind = Kind::None;
  std::string problem;  // for Malformed: what was wrong
};

// Looks for a state handed over by the calling program. A valid one is copied into
// `s` and its file removed; the variable is cleared either way. On Malformed the
// state is left untouched.
Received receive_state(state::SharedState& s);

}  // namespace suite
