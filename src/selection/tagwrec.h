#pragma once
// TAGWREC: the tag browser, a scrolling list of index entries in a framed window in
// which the user tags the records to work on.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "state/shared_state.h"

namespace selection {

// Asks for a condition and says which of the listed records meet it: one flag per record
// number given, in the same order; nothing when the user gave the condition up.
using ConditionTagger =
    std::function<std::optional<std::vector<bool>>(const std::vector<int>& records)>;

// Where and what the browser lists.
struct TagRequest {
  std::span<const std::uint8_t> index;  // the index buffer
  int count = 0;                        // NT: entries in the buffer
  int entry_length = 0;                 // L: listing text of L - 2 bytes, then the record number
  int name_column = 0;                  // where names start in the listing; 0 = no letter search
  int top_row = 5;
  int left_col = 1;
  int bottom_row = 20;
  std::string title;  // column heading, shown as the window title
  int mouse = 0;      // nonzero: pointing and the mouse buttons are used too
  int monochrome = 0;
  int start_entry = 1;  // the entry highlighted first
  // F3 tags the records that meet a condition, in addition to those tagged; unset, F3
  // is a key that means nothing.
  ConditionTagger tag_by_condition{};
};

// What the user tagged.
struct TagResult {
  std::vector<int> records;  // record numbers of the tagged entries, in list order
  int count = 0;             // 0 = none tagged or aborted
  int first = 0;             // first tagged entry; NT when none; 0 after Esc
  int last = 0;              // last tagged entry; 1 when none; 0 after Esc
};

// Runs the browser until F9 (done) or Esc (abort); the screen is restored on return.
TagResult TAGWREC(state::SharedState& state, const TagRequest& request);

}  // namespace selection
