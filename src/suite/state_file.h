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

// The format version written. Version 3 adds the open files' handles (Windows names them
// so); version 2 adds the folder lock's descriptor and allows a data directory longer
// than 255 bytes. Versions 1 and 2 are still accepted from a calling program.
inline constexpr int kStateFormatVersion = 3;
inline constexpr int kOldestStateFormatVersion = 1;

// Largest state file accepted, in bytes.
inline constexpr std::size_t kStateFileMax = 4 * 1024 * 1024;

// The open files a state names by handle: numbers of the process that wrote it, which
// become this process's descriptors only in receive_state. -1: none.
struct Handles {
  Handles() { channels.fill(-1); }
  std::array<long long, state::kChannelCount> channels;  // by channel, 1..6
  long long lock = -1;
};

// The state file's bytes for the handed-over items of the state, its open files named by
// the state's descriptors and by the handles given.
std::string format_state(const state::SharedState& s, const Handles& handles = {});

// Reads state file bytes into `into` and `handles`. Returns "" when the bytes are a valid
// state; otherwise what is wrong, and both are left as they were. Descriptors and handles
// are not checked here (see receive_state), so any bytes can be parsed safely in isolation.
std::string parse_state(std::string_view bytes, state::SharedState& into, Handles& handles);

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
// when it cannot be written. Its open files are named as a started program knows them
// (sys::handed_by).
std::string write_state_file(const state::SharedState& s);

// What a start found in its environment.
struct Received {
  enum class Kind { None, Valid, Malformed };
  Kind kind = Kind::None;
  std::string problem;  // for Malformed: what was wrong
  // For Malformed: the descriptor the refused state names as the data folder's lock, or
  // -1. Until it is closed or kept it still holds the caller's lock, so the folder guard
  // is given it to keep when it is the folder's own (sys::FolderLock::adopt).
  int handed_lock_fd = -1;
};

// Looks for a state handed over by the calling program. A valid one (parsed, its open
// files taken over as this process's descriptors, and checked against the tables and
// those) is copied into `s` and its file removed; the variable is cleared either way. On
// Malformed the state is left untouched. A state whose files are named otherwise than
// this host hands them (handles on Unix, descriptors on Windows) is Malformed, and so is
// one whose record files are not open for reading and writing in place.
Received receive_state(state::SharedState& s, const FileShapes& shapes);

}  // namespace suite
