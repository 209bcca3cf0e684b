#pragma once
// The jobs behind the main menu's items, in one table.

#include "state/shared_state.h"

namespace shell {

inline constexpr int kNoFile = -1;

// One item of the main menu and what it starts. Before the job runs, the current file
// becomes `file` (unless kNoFile); with `select` the channel, index position and index
// buffer of that file are set up too (SELECTFILE).
struct JobEntry {
  int menu;
  int item;
  int file;
  bool select;
  void (*run)(state::SharedState&);
};

// The entry of a menu item; null when the item starts no job (Quit, or no such item).
const JobEntry* find_job(int menu, int item);

// Runs the entry's job with its current file set up. A job that ends in a reindex the
// calling program asked for (request code 1) hands control back to it.
void start_job(state::SharedState& s, const JobEntry& job);

// Control to a sibling program of the suite (suite::HANDOVER): the main program or the
// utilities program. Neither returns.
[[noreturn]] void hand_to_main_program(state::SharedState& s);
[[noreturn]] void hand_to_utilities(state::SharedState& s);

// The item that ends the program.
inline constexpr int kQuitMenu = 3;
inline constexpr int kQuitItem = 3;

}  // namespace shell
