// The table of the main menu's keys.

#include "shell/menu_keys.h"

#include "console/pc_keys.h"

namespace shell {
namespace {

namespace keys = console::keys;

struct MenuKey {
  int ascii;  // 0 for an extended key
  int scan;   // an extended key's scan code; 0 for an ASCII key
  // Filled by position: the bar's action first, then the pull-down's.
  MenuActions actions;
};

using enum MenuAction;

// A None on the bar lets MENUBAR go on to try the key as a title's first letter. A row needs a
// nonzero ascii or scan: one with both 0 would match an event that carries no key.
constexpr MenuKey kMenuKeys[] = {
    {keys::kEsc, 0, {Back, Back}},
    {keys::kEnter, 0, {Take, Take}},
    {keys::kTab, 0, {NextTitle, NextItem}},
    {keys::kSpace, 0, {NextTitle, NextItem}},
    {keys::kCtrlD, 0, {NextTitle, NextTitle}},
    {0, keys::kRight, {NextTitle, NextTitle}},
    {keys::kCtrlX, 0, {None, NextItem}},
    {0, keys::kDown, {None, NextItem}},
    {keys::kCtrlO, 0, {PrevTitle, PrevItem}},
    {keys::kBackspace, 0, {PrevTitle, PrevItem}},
    {keys::kCtrlS, 0, {PrevTitle, PrevTitle}},
    {0, keys::kLeft, {PrevTitle, PrevTitle}},
    {keys::kCtrlE, 0, {None, PrevItem}},
    {0, keys::kUp, {None, PrevItem}},
    {0, keys::kHome, {None, FirstItem}},
    {0, keys::kPgUp, {None, FirstItem}},
    {0, keys::kEnd, {None, LastItem}},
    {0, keys::kPgDn, {None, LastItem}},
    {0, keys::kF1, {Help, Help}},
};

}  // namespace

MenuActions menu_key(int ascii, int scan) {
  for (const MenuKey& key : kMenuKeys) {
    // The ascii == 0 test keeps a typed character from matching an extended row through its scan
    // code, as keypad 8 shares that of the up arrow.
    const bool same = key.ascii != 0 ? ascii == key.ascii : ascii == 0 && scan == key.scan;
    if (same) return key.actions;
  }
  return {};
}

}  // namespace shell
