#pragma once
// The keys of the main menu, in one table: what each does on the bar and in an open
// pull-down.

namespace shell {

// What a key asks of the menu.
enum class MenuAction {
  None,       // no key of this level (a letter may still pick a title or an item)
  Back,       // on the bar: leave the menu; in a pull-down: close it
  Take,       // on the bar: open the title's pull-down; in a pull-down: choose the item
  NextTitle,  // the title to the right, the first after the last
  PrevTitle,  // the title to the left, the last before the first
  NextItem,   // the item below, the first after the last
  PrevItem,   // the item above, the last before the first
  FirstItem,
  LastItem,
  Help,
};

struct MenuActions {
  MenuAction on_bar = MenuAction::None;
  MenuAction in_pull_down = MenuAction::None;
};

// What the key does at either level: an ASCII key is known by its code whatever its scan
// code, an extended key (ASCII 0) by its scan code. None for both when it is no menu key.
MenuActions menu_key(int ascii, int scan);

}  // namespace shell
