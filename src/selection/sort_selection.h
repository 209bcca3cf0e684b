#pragma once
// The fixed sort orders of the ADULTS and PLAYER indexes, and the sort selection that
// rebuilds the in-memory index of the current file in the order the user picks.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "state/file_spec.h"
#include "state/shared_state.h"

namespace selection {

// One sort order: the status field first, then the key fields in key order.
struct SortDefinition {
  std::string_view menu_text;
  std::string_view header;      // as wide as the entry key, labels its columns
  std::span<const int> fields;  // field numbers of the file
  int name_position = 0;        // 1-based position where the NAME column starts
};

// The sort orders of a file, numbered from 1 (element 0 is order 1); empty for files
// other than ADULTS and PLAYER.
std::span<const SortDefinition> sort_definitions(int file);

// Rewrites the first `count` entries of the index buffer from the layout of order
// `from` into that of order `to`, in place; record numbers stay with their entries.
void rebuild_entries(std::vector<std::uint8_t>& buffer, int count, int entry_length,
                     const SortDefinition& from, const SortDefinition& to,
                     const state::FileSpec& spec);

// Sorts the first `count` entries of the index buffer by their whole bytes.
void sort_entries(std::vector<std::uint8_t>& buffer, int count, int entry_length);

// Asks for a sort order of the current file (ADULTS or PLAYER) and rearranges the index
// buffer in it; sets the current index order and the name position. Cancel, or another
// file, enters the main menu.
void select_sort_order(state::SharedState& state);

}  // namespace selection
