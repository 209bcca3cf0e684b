#pragma once
// The state file that carries the shared state from one program of the suite to the
// next. The format is written down in docs/handover.md; the receiver treats the file
// as hostile input and checks every item before it uses any.

#include <array>
#include <string>
#include <string_view>

#include "state/shared_state.h"

namespace suite {

// The environment variable that names the state file for the started program.
inline constexpr const char* kStateVariable = "KESTREL_SUITE_STATE";

// The format version written. Version 2 adds the folder lock's descriptor and allows a
// data directory longer than 255 bytes; version 1 (neither) is still accepted from a
// calling program.
inline constexpr int kStateFormatVersion = 2;
inline constexpr int kOldestStateFormatVersion = 1;

// Largest state file accepted, in bytes.
inline constexpr std::size_t kStateFileMax = 4 * 1024 * 1024;

// The state file's bytes for the handed-over items of the state.
std::string format_state(const state::SharedState& s);

// Reads state file bytes into `into`. Returns "" when the bytes are a valid state;
// otherwise what is wrong, and `into` is left as it was. Descriptors are not checked
// here (see check_channels), so any bytes can be parsed safely in isolation.
std::string parse_state(std::string_view bytes, state::SharedState& into);

// What the suite's file tables fix for each file: its name, and the lengths of its
// records and index entries.
struct FileShape {
  std::string_view name;
  int record_length = 0;
  int entry_length = 0;
};
using FileShapes = std::array<FileShape, state::kFileCount>;

// Checks a parsed state against the file tables: each file's record length (where a
// specification or a channel is handed over) and index entry length are the table's.
// Returns "" or what is wrong.
std::string check_shapes(const state::SharedState& s, const FileShapes& shapes);

// Checks that every record file named in the state is an open descriptor of a regular
// file, and of the very file it stands for (the record file of its name in the data
// directory: same device and inode), no two channels on one file. Returns "" or what
// is wrong.
std::string check_channels(const state::SharedState& s, const FileShapes& shapes);

// Writes the state into a new private temporary file and returns its path, or ""
// when it cannot be written.
std::string write_state_file(const state::SharedState& s);

// What a start found in its environment.
struct Received {
  enum class Kind { None, Valid, Malformed };
  Kind kind = Kind::None;
  std::string problem;  // for Malformed: what was wrong
};

// Looks for a state handed over by the calling program. A valid one (parsed, and
// checked against the tables and its descriptors) is copied into `s` and its file
// removed; the variable is cleared either way. On Malformed the state is left untouched.
Received receive_state(state::SharedState& s, const FileShapes& shapes);

}  // namespace suite
