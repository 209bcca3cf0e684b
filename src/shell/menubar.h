#pragma once
// The pull-down menu bar of the main menu: titles on row 2, the framed status line on
// row 24, one pull-down at a time under its title.

#include <string_view>

#include "state/shared_state.h"

namespace shell {

using MenuTexts = std::array<std::array<std::string, 11>, 4>;

// Draws the bar and the status line (counts and data directory), then lets the user
// choose with keys or the mouse. `menu` is the title to highlight first (outside the
// titles: the first); on return it is the chosen menu, 0 when left with Esc, and `item`
// the chosen item, 0 when that menu has no items. F1 shows the online help with the
// help file and topic of the state; the selection attribute is stored into the state.
void MENUBAR(state::SharedState& s, const MenuTexts& texts, int& menu, int& item,
             std::string_view data_dir, int players, int adults, int teams, int leagues, int mouse,
             int monochrome);

}  // namespace shell
