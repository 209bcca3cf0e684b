// The sort selection: the fixed sort orders of ADULTS and PLAYER, and the in-memory
// rebuild of the index buffer into the order the user picks.

#include "selection/sort_selection.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/block.h"
#include "base/control.h"
#include "base/run_errors.h"
#include "console/screen.h"
#include "toolkit/clrarea.h"
#include "toolkit/msgbox.h"
#include "toolkit/picklist.h"

namespace selection {
namespace {

// PLAYER: 18 STATUS, 0 NAME, 21 LEAGUE, 22 TEAM, 6 LG.AGE.
constexpr int kPlayer1[] = {18, 0, 21, 22, 6};
// Every PLAYER order lists the same five fields, which lets an index in one order be rearranged
// into another without reading the records.
constexpr int kPlayer2[] = {18, 0, 6, 21, 22};
constexpr int kPlayer3[] = {18, 21, 22, 0, 6};
constexpr int kPlayer4[] = {18, 21, 22, 6, 0};
constexpr int kPlayer5[] = {18, 6, 0, 21, 22};

// ADULTS: 4 STATUS, 0 NAME, 10 POSITION, 8 LEAGUE, 9 TEAM, 5 HPHONE.
constexpr int kAdults1[] = {4, 0, 10, 8, 9, 5};
constexpr int kAdults2[] = {4, 8, 9, 0, 10, 5};
constexpr int kAdults3[] = {4, 8, 10, 0, 9, 5};
constexpr int kAdults4[] = {4, 10, 0, 8, 9, 5};

// An order's place here is its number minus one. The last value follows from the header: in order
// 3, "S:" takes 2 characters, the league 9 and the team 11 with their colons, so the name starts
// at 23.
constexpr SortDefinition kPlayerOrders[] = {
    {"1. NAME - TEAM - AGE", "S:  LAST, FIRST - PLAYER   :LEAGUE  :TEAM NAME :AG", kPlayer1, 3},
    {"2. NAME - AGE  - TEAM", "S:  LAST, FIRST - PLAYER   :AG:LEAGUE  :TEAM NAME ", kPlayer2, 3},
    {"3. TEAM - NAME - AGE ", "S:LEAGUE  :TEAM NAME :  LAST, FIRST - PLAYER   :AG", kPlayer3, 23},
    {"4. TEAM - AGE  - NAME", "S:LEAGUE  :TEAM NAME :AG:  LAST, FIRST - PLAYER   ", kPlayer4, 26},
    {"5. AGE  - NAME - TEAM", "S:AG:  LAST, FIRST - PLAYER   :LEAGUE  :TEAM NAME ", kPlayer5, 6},
};

// Here too the name column moves with the order: in order 4 "S:" and the position with its colon
// take 2 + 11 characters, so it starts at 14.
constexpr SortDefinition kAdultsOrders[] = {
    {"1. NAME - POSITION - TEAM",
     "S:  LAST, FIRST - ADULTS   :POSITION  :LEAGUE  :TEAM NAME : PHONE  ", kAdults1, 3},
    {"2. TEAM - NAME - POSITION",
     "S:LEAGUE  :TEAM NAME :  LAST, FIRST - ADULTS   :POSITION  : PHONE  ", kAdults2, 23},
    {"3. LEAGUE - POSITION - NAME",
     "S:LEAGUE  :POSITION  :  LAST, FIRST - ADULTS   :TEAM NAME : PHONE  ", kAdults3, 23},
    {"4. POSITION - NAME - TEAM",
     "S:POSITION  :  LAST, FIRST - ADULTS   :LEAGUE  :TEAM NAME : PHONE  ", kAdults4, 14},
};

constexpr std::string_view kHeading = "*******  SELECT RECORD SORT  *******";

// Entries the buffer really holds: a live-record count beyond the buffer is not trusted.
int entries_in(const std::vector<std::uint8_t>& buffer, int count, int entry_length) {
  if (entry_length <= 0) return 0;
  // A 1000-byte buffer with 60-byte entries holds 16, so a count of 20 becomes 16 and a negative
  // one 0.
  return std::clamp(count, 0, static_cast<int>(buffer.size()) / entry_length);
}

// Offers the file's sort orders in the pick list; 0 or n + 1 means no choice.
int ask_for_order(state::SharedState& state, std::span<const SortDefinition> orders) {
  // The heading takes element 0, which puts the orders at 1 to n, in step with their numbers.
  std::vector<std::string> items{std::string(kHeading)};
  for (const SortDefinition& order : orders) items.emplace_back(order.menu_text);
  const bool mono = state.monochrome == 1;
  const int item_attr = console::MAKEATTR(mono ? 0 : 4, 7);
  const int highlight_attr = console::MAKEATTR(mono ? 7 : 12, 0);
  const int prompt_attr = console::MAKEATTR(0, 7);
  return toolkit::PICKLIST(state, items, 7, 10, mono ? 0 : 4, 7, 1, static_cast<int>(orders.size()),
                           1, state.mouse, item_attr, highlight_attr, prompt_attr);
}

}  // namespace

std::span<const SortDefinition> sort_definitions(int file) {
  if (file == state::PLAYER) return kPlayerOrders;
  if (file == state::ADULTS) return kAdultsOrders;
  return {};
}

// Takes each entry apart into columns held by field number, then joins them in the new sequence. A
// field of the new order that the old one lacks would come out empty, so both orders must belong
// to the same file. The entries keep their places, and sorting is a separate step.
void rebuild_entries(std::vector<std::uint8_t>& buffer, int count, int entry_length,
                     const SortDefinition& from, const SortDefinition& to,
                     const state::FileSpec& spec) {
  // The last two bytes are the record number and no part of the key.
  const int key_length = entry_length - 2;
  count = entries_in(buffer, count, entry_length);
  std::array<std::string, state::kMaxFields> columns;
  for (int i = 1; i <= count; ++i) {
    const std::string entry = base::BLOCKGET(buffer, i, entry_length);
    std::size_t p = 0;
    for (int k : from.fields) {
      const auto length = static_cast<std::size_t>(spec.fields[k].length);
      // An entry that ends early gives blank columns; the check on p keeps substr from throwing.
      columns[k] = p < entry.size() ? entry.substr(p, length) : std::string();
      // Full width is needed even for short text, or the columns after it would shift.
      columns[k].resize(length, ' ');
      // The extra one skips the colon: after a one-byte field at offset 0, the next starts at 2.
      p += length + 1;
    }
    std::string key;
    for (int k : to.fields) key += columns[k] + ":";
    // The loop puts a colon after the last field too. With fields of 1 and 2 bytes it builds 5
    // characters, and a key length of 4 drops that final colon.
    key.resize(static_cast<std::size_t>(key_length), ' ');
    base::BLOCKPUT(buffer, i, key + entry.substr(static_cast<std::size_t>(key_length)));
  }
}

void sort_entries(std::vector<std::uint8_t>& buffer, int count, int entry_length) {
  // The range covers the record number as well, so its bytes decide between entries with equal
  // keys.
  base::SORTRECS(buffer, entry_length, 1, entry_length, entries_in(buffer, count, entry_length));
}

void select_sort_order(state::SharedState& state) {
  const auto orders = sort_definitions(state.file);
  if (orders.empty()) {
    toolkit::MSGBOX(" NOT AVAILABLE FOR THIS FILE. ", state.monochrome, state.mouse);
    throw base::BackToMenu{};
  }
  const int n = static_cast<int>(orders.size());
  toolkit::CLRAREA(4, 1, 25, 80, 0, 0, 0, state.attr.normal);
  const int choice = ask_for_order(state, orders);
  // Leaving here keeps the index, its order number and the name position as they were.
  if (choice < 1 || choice > n) throw base::BackToMenu{};

  toolkit::CLRAREA(4, 1, 25, 80, 0, 0, 0, state.attr.normal);
  console::SCRWRITE("Building Index ...", 5, 2, state.attr.blink);
  // Picking the order already in force skips both the rebuild and the sort.
  if (choice != state.cur_index_order) {
    // The entries can only be split by the layout they are in.
    if (state.cur_index_order < 1 || state.cur_index_order > n) {
      // Thrown before any entry is touched, since an order number outside 1 to n has no layout to
      // split by.
      throw base::RuntimeError{base::kErrSubscriptOutOfRange};
    }
    const SortDefinition& from = orders[static_cast<std::size_t>(state.cur_index_order - 1)];
    const SortDefinition& to = orders[static_cast<std::size_t>(choice - 1)];
    rebuild_entries(state.index_buffer, state.cur_nt, state.cur_entry_length, from, to,
                    state.specs[static_cast<std::size_t>(state.file)]);
    // Set as soon as the layout has changed, because the next rebuild splits the entries by this
    // number.
    state.cur_index_order = choice;
    console::SCRWRITE("Sorting  Index ...", 5, 2, state.attr.blink);
    // Needed because the rebuilt entries still stand in the old sequence.
    sort_entries(state.index_buffer, state.cur_nt, state.cur_entry_length);
  }
  state.name_position = orders[static_cast<std::size_t>(choice - 1)].name_position;
  // Both progress messages are 18 characters long, so these blanks wipe out either one.
  console::SCRWRITE(std::string(18, ' '), 5, 2, state.attr.normal);
}

}  // namespace selection
