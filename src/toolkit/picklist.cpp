// PICKLIST: a framed list of choices, picked by key, first character or mouse.

#include "toolkit/picklist.h"

#include <algorithm>
#include <cmath>

#include "console/cursor.h"
#include "console/key_services.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "toolkit/pointer.h"

namespace toolkit {
namespace {

namespace keys = console::keys;

// Draws a framed list under an optional heading and, when asked to, lets the user move a highlight
// and pick an item. PICKLIST sizes the list from the strings, draws it and hands over to choose,
// which loops over redrawing, fetching a key and moving the selection. Mouse movement enters that
// loop as Up or Down, measured from the highlighted row, so the mouse is put back on that row
// before each wait. Element 0 of the vector is the heading, and the choices count from 1.
constexpr std::string_view kPrompt = " Select using UP,DOWN,HOME,END,1st character - Press ENTER";

// The list on the screen: item k stands on row top + k - 1, W columns wide from left.
struct Layout {
  int top;
  int left;
  int n;
  int width;
  int item_attr;
  int highlight_attr;

  void draw(const std::vector<std::string>& items, int k, int attr) const {
    console::SCRWRITE(items[static_cast<std::size_t>(k)], top + k - 1, left, attr);
  }

  // The item whose row of the box the cell is on, or 0.
  int item_at(console::MousePos at) const {
    return line_at(at, top, left - 2, left + width + 1, n);
  }
};

// The heading is centred over the items, halves rounded to the even column.
int heading_col(int left, int width, int heading_len) {
  // With left 10, width 9 and a heading of 4, 12.5 becomes 12; with left 11, 13.5 becomes 14.
  return static_cast<int>(std::nearbyint(left + (width - heading_len) / 2.0));
}

void draw_list(std::vector<std::string>& items, const Layout& at) {
  const int width = at.width;
  const console::Colours colours = console::SPLITATTR(at.item_attr);
  console::OPENWINDOW({.top = at.top,
                       .left = at.left - 2,
                       .bottom = at.top + at.n - 1,
                       .right = at.left + width + 1,
                       .style = console::kFrameDoubleSides,
                       .fg = colours.fg,
                       .bg = colours.bg,
                       .grow = -1});
  const std::string& heading = items[0];
  if (!heading.empty() && at.top != 1) {
    console::SCRWRITE(heading, at.top - 1,
                      heading_col(at.left, width, static_cast<int>(heading.size())), at.item_attr);
  }
  for (int k = 1; k <= at.n; ++k) {
    auto& item = items[static_cast<std::size_t>(k)];
    item.resize(static_cast<std::size_t>(width), ' ');
    at.draw(items, k, at.item_attr);
  }
}

// The lowest-numbered item beginning with the character, or 0.
int first_with(const std::vector<std::string>& items, int n, char ch) {
  for (int k = 1; k <= n; ++k) {
    const auto& item = items[static_cast<std::size_t>(k)];
    if (!item.empty() && item[0] == ch) return k;
  }
  return 0;
}

// Lets the user choose; returns the choice, 0 or n + 1. With the mouse, pointing at an
// item highlights it and a left click chooses the item clicked.
int choose(state::SharedState& st, std::vector<std::string>& items, const Layout& at, int selection,
           int mouse) {
  PointerWatch pointer;
  int shown = selection;
  for (;;) {
    at.draw(items, shown, at.item_attr);
    at.draw(items, selection, at.highlight_attr);
    shown = selection;

    const console::KeyEvent key = pointer.next(mouse);
    bool chosen = key.ascii == keys::kEnter;
    if (key.left != 0) {
      if (const int clicked = at.item_at(key.at)) {
        selection = clicked;
        chosen = true;
      }
    }
    if (key.ascii == 0 && key.scan == keys::kAltM) return at.n + 1;
    if (key.ascii == keys::kEsc || key.right != 0) return 0;
    if (key.ascii != 0 && key.ascii != keys::kEnter) {
      if (const int match = first_with(items, at.n, static_cast<char>(key.ascii))) {
        selection = match;
        chosen = true;
      }
    } else if (key.ascii == 0) {
      switch (key.scan) {
        case keys::kUp: --selection; break;
        case keys::kDown: ++selection; break;
        case keys::kHome: selection = 1; break;
        case keys::kEnd: selection = at.n; break;
        case keys::kF1:
          if (st.help_viewer != nullptr) st.help_viewer(st.help_file, st.help_topic);
          pointer.saw(console::MOUSEWHERE());  // its movements were the viewer's
          break;
        default: break;
      }
    }
    if (selection > at.n) selection = 1;
    if (selection < 1) selection = at.n;
    if (chosen) {
      at.draw(items, shown, at.item_attr);
      at.draw(items, selection, at.highlight_attr);
      return selection;
    }
    if (const auto moved = pointer.moved()) {
      if (const int pointed = at.item_at(*moved)) selection = pointed;
    }
  }
}

}  // namespace

int PICKLIST(state::SharedState& st, std::vector<std::string>& items, int top, int left,
             int exit_fg, int exit_bg, int selection, int n, int ask, int mouse, int item_attr,
             int highlight_attr, int prompt_attr) {
  n = std::max(n, 0);
  if (items.size() < static_cast<std::size_t>(n) + 1) items.resize(static_cast<std::size_t>(n) + 1);
  int width = 0;
  for (int k = 0; k <= n; ++k)
    width = std::max(width, static_cast<int>(items[static_cast<std::size_t>(k)].size()));

  const Layout at{top, left, n, width, item_attr, highlight_attr};
  draw_list(items, at);

  if (ask != 0 && n > 0) {
    const int box_left = left - 2;
    const int box_right = left + width + 1;
    const int prompt_col = std::clamp(box_left + (box_right - box_left) / 2 - 29, 1, 21);
    console::SCRWRITE(kPrompt, top + n + 2, prompt_col, prompt_attr);
    selection = choose(st, items, at, std::clamp(selection, 1, n), mouse);
    if (selection >= 1 && selection <= n) {
      auto& item = items[static_cast<std::size_t>(selection)];
      item.erase(item.find_last_not_of(' ') + 1);
    }
  }
  console::SETTEXTCOLOR(exit_fg, exit_bg);
  console::SETCURSOR(std::nullopt, std::nullopt, 1);
  return selection;
}

}  // namespace toolkit
