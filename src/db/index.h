#pragma once
// The index files: loading the current file's index into the index buffer, writing
// it back, and reporting a failed transfer.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/shared_state.h"

namespace db {

inline constexpr int kIndexTooBig = 255;  // file error code: more than 65000 bytes

// Makes the shared state's current file (s.file) current: name, channel, counters, entry
// length and maximum records; loads its index from the data directory into the index
// buffer. A file error shows " ProBas ERROR no " and enters the main menu.
void SELECTFILE(state::SharedState& s);

// SELECTFILE without its index: the index buffer is cleared to zeros of the index's
// size (at most 65000 bytes) and nothing is read.
void make_current(state::SharedState& s);

// Reads entry_count x entry_length bytes from the start of the index file into the
// buffer (grown to hold them). Returns the file error code: 0, a DOS code, -1 for a short
// file, 255 for more than 65000 bytes.
int READINDEX(const std::string& path, std::vector<std::uint8_t>& buffer, int entry_length,
              int entry_count);

// Writes entry_count x entry_length bytes of the buffer over the start of the existing
// index file, which keeps any bytes beyond them. The file is replaced whole (new copy,
// flushed, renamed over it), so it is always either the old or the new one. Returns the
// file error code as READINDEX does (2 when the file is missing).
int WRITEINDEX(const std::string& path, std::span<const std::uint8_t> buffer, int entry_length,
               int entry_count);

// Returns when the shared file error code is 0; otherwise shows " ProBas ERROR no ", the
// code and, when given, the file in quotes, after a few words on what the code means for
// the current file's index and whether Reindex All Files mends it, and enters the main menu.
void CHECKFILEERR(state::SharedState& s, std::string_view path = {});

}  // namespace db
