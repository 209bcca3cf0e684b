// MENUBAR: the bar level and the pull-down level of the main menu.

#include "shell/menubar.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/control.h"
#include "console/key_services.h"
#include "console/screen.h"
#include "console/window.h"
#include "help/helpview.h"
#include "shell/menu_keys.h"
#include "toolkit/number_text.h"
#include "toolkit/pointer.h"

namespace shell {
namespace {

struct Attrs {
  int plain = 0;
  int selection = 0;
  int hot = 0;
};

// Worked example: "Reindex" is laid out first, so start is 3 and its R stands in column 4. The bar
// text is then 9 long, which gives "GlobalEdit" start 12 and its G column 13.
struct Title {
  std::string text;
  int start = 0;  // the title's first character stands at column start + 1
};

// What ended an open pull-down.
enum class PullResult { Chosen, Closed, NextTitle, PrevTitle, OtherTitle, DoesNotFit, NoItems };

// The result is exactly width characters, cut or padded, so it also covers whatever stood there
// before.
std::string fit(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The row of a pull-down's first item; its frame starts a row higher.
constexpr int kFirstItemRow = 5;

// A pull-down laid out under its title: the items with two blank columns either side
// inside the frame.
struct PullDown {
  std::vector<std::string> items;
  std::size_t width = 0;  // of the widest item
  bool fits = false;      // whether it fits the screen
  int left = 0;           // the interior's columns
  int right = 0;
  int text_col = 0;
  console::AreaBuffer under{};  // the screen under it while it is open

  int count() const { return static_cast<int>(items.size()); }
  int row_of(int i) const { return kFirstItemRow + i - 1; }
  // The item whose row the cell is on, inside the frame; 0 for none.
  int item_at(console::MousePos at) const {
    return toolkit::line_at(at, kFirstItemRow, left, right, count());
  }
};

// The cells of the pull-down with its frame, the screen that opening it covers.
struct Area {
  int top, left, bottom, right;
};

Area frame_area(const PullDown& p) {
  return {p.row_of(0), p.left - 1, p.row_of(p.count() + 1), p.right + 1};
}

// The item whose first character is the key; 0 when there is none.
int item_with_letter(const PullDown& p, int ascii) {
  if (ascii == 0) return 0;
  for (int i = 1; i <= p.count(); ++i)
    if (static_cast<unsigned char>(p.items[i - 1][0]) == ascii) return i;
  return 0;
}

// The item a move action goes to from the current one; none for any other action, and
// for Home and PgUp in a pull-down of one or two items.
std::optional<int> item_moved_to(MenuAction action, int current, int count) {
  switch (action) {
    case MenuAction::NextItem: return current == count ? 1 : current + 1;
    case MenuAction::PrevItem: return current == 1 ? count : current - 1;
    case MenuAction::FirstItem: return count > 2 ? std::optional<int>(1) : std::nullopt;
    case MenuAction::LastItem: return count;
    default: return std::nullopt;
  }
}

// Saves the screen under the pull-down, then draws its frame and items.
void open_pull_down(PullDown& p, const Attrs& attrs) {
  const Area a = frame_area(p);
  p.under = console::SAVEAREA(a.top, a.left, a.bottom, a.right);
  console::OPENWINDOW({.top = p.row_of(1),
                       .left = p.left,
                       .bottom = p.row_of(p.count()),
                       .right = p.right,
                       .style = console::kFrameDoubleTop,
                       .fg = 7,
                       .bg = 0});
  for (int i = 1; i <= p.count(); ++i)
    console::SCRWRITE(fit(p.items[i - 1], p.width), p.row_of(i), p.text_col, attrs.plain);
}

void close_pull_down(const PullDown& p) {
  const Area a = frame_area(p);
  console::RESTAREA(p.under, a.top, a.left, a.bottom, a.right);
}

// The hot letters of the items and the bar on the current one.
void show_choice(const PullDown& p, int current, const Attrs& attrs) {
  for (int i = 1; i <= p.count(); ++i)
    console::SCRWRITE(p.items[i - 1].substr(0, 1), p.row_of(i), p.text_col, attrs.hot);
  console::PAINTAREA(p.row_of(current), p.left, p.row_of(current), p.right, attrs.selection);
}

class MenuBar {
 public:
  MenuBar(state::SharedState& s, const MenuTexts& texts, int mouse, Attrs attrs)
      : s_(s), texts_(texts), mouse_(mouse != 0 ? 1 : 0), attrs_(attrs) {}

  // Lays out the bar; false when it cannot be shown.
  bool draw_bar() {
    std::string bar;
    // Menus count from 1, and the first empty title ends the bar, so a menu behind a gap is not
    // shown.
    for (int m = 1; m < static_cast<int>(texts_.size()) && !texts_[m][0].empty(); ++m) {
      titles_.push_back({texts_[m][0], static_cast<int>(bar.size()) + 3});
      bar += "  " + texts_[m][0];
    }
    // The bar has columns 2 to 79, which is 78 characters.
    if (bar.empty() || bar.size() > 78) return false;
    console::SCRWRITE(fit(bar, 78), 2, 2, attrs_.plain);
    return true;
  }

  int title_count() const { return static_cast<int>(titles_.size()); }

  // The bar level; returns the chosen menu (0 for Esc) and sets the item. Pointing at a
  // title highlights it; a left click on one opens its pull-down.
  int run(int menu, int& item) {
    highlight(menu);
    for (;;) {
      const console::KeyEvent key = pointer_.next(mouse_);
      MenuAction action = menu_key(key.ascii, key.scan).on_bar;
      if (action == MenuAction::Back || key.right) return 0;
      if (key.left) {
        if (const int m = title_at(key.at); m != 0) {
          move_to(m, menu);
          action = MenuAction::Take;
        }
      }
      if (on_bar(action, key.ascii, menu)) {
        if (pull_downs(menu, item)) return menu;
        continue;
      }
      if (const auto moved = pointer_.moved()) {
        if (const int m = title_at(*moved); m != 0 && m != menu) move_to(m, menu);
      }
    }
  }

 private:
  const Title& title(int m) const { return titles_[m - 1]; }
  int next_title(int m) const { return m == title_count() ? 1 : m + 1; }
  int prev_title(int m) const { return m == 1 ? title_count() : m - 1; }

  int title_with_letter(int ascii) const {
    if (ascii == 0) return 0;
    for (int m = 1; m <= title_count(); ++m)
      if (static_cast<unsigned char>(title(m).text[0]) == ascii) return m;
    return 0;
  }

  void paint_title(int m, int attr) {
    const Title& t = title(m);
    // The painted strip takes in one blank on each side: for "Reindex" columns 3 to 11, with the
    // text in 4 to 10.
    console::PAINTAREA(2, t.start, 2, t.start + static_cast<int>(t.text.size()) + 1, attr);
  }

  // The title whose highlight range on the bar the cell is on; 0 for none.
  int title_at(console::MousePos at) const {
    if (at.row != 2) return 0;
    for (int m = 1; m <= title_count(); ++m) {
      const Title& t = title(m);
      if (at.col >= t.start && at.col <= t.start + static_cast<int>(t.text.size()) + 1) return m;
    }
    return 0;
  }

  void highlight(int m) {
    paint_title(m, attrs_.selection);
    for (int k = 1; k <= title_count(); ++k)
      if (k != m) console::SCRWRITE(title(k).text.substr(0, 1), 2, title(k).start + 1, attrs_.hot);
  }

  // The viewer's pointer movements were its own: back in the menu they are no news.
  void help() {
    help::HELPVIEW(s_.help_file, s_.help_topic);
    pointer_.saw(console::MOUSEWHERE());
  }

  void move_to(int m, int& menu) {
    // The old title goes back to plain before menu changes; highlight then restores its hot letter
    // along with the others.
    paint_title(menu, attrs_.plain);
    menu = m;
    highlight(m);
  }

  // Carries out a bar action, or the title letter of a key that is none; true when the
  // pull-down of menu is to open.
  bool on_bar(MenuAction action, int ascii, int& menu) {
    switch (action) {
      case MenuAction::Take: return true;
      case MenuAction::NextTitle: move_to(next_title(menu), menu); return false;
      case MenuAction::PrevTitle: move_to(prev_title(menu), menu); return false;
      case MenuAction::Help: help(); return false;
      default: break;
    }
    const int m = title_with_letter(ascii);
    if (m != 0) move_to(m, menu);
    return m != 0;
  }

  // Opens the pull-down of menu and, as the user moves on, those of the titles beside
  // it; true when that ends the menu, false when the pull-down was closed.
  bool pull_downs(int& menu, int& item) {
    for (;;) {
      int other = 0;
      switch (pull_down(menu, item, other)) {
        case PullResult::Chosen:
        case PullResult::NoItems:
        case PullResult::DoesNotFit: return true;
        case PullResult::Closed: highlight(menu); return false;
        case PullResult::NextTitle: move_to(next_title(menu), menu); break;
        case PullResult::PrevTitle: move_to(prev_title(menu), menu); break;
        case PullResult::OtherTitle: move_to(other, menu); break;
      }
    }
  }

  PullDown pull_down_layout(int m) const {
    PullDown p;
    for (int i = 1; i < static_cast<int>(texts_[m].size()) && !texts_[m][i].empty(); ++i) {
      p.items.push_back(texts_[m][i]);
      p.width = std::max(p.width, texts_[m][i].size());
    }
    const int start = title(m).start;
    const int width = static_cast<int>(p.width);
    p.fits = width + start + 6 <= 80;
    p.left = start - 1;
    p.right = start + width + 2;
    p.text_col = start + 1;
    return p;
  }

  // The pull-down of title m; on Chosen the item is set and the pull-down stays drawn,
  // on OtherTitle `other` is the title pointed at.
  PullResult pull_down(int m, int& item, int& other) {
    PullDown p = pull_down_layout(m);
    if (!p.fits) return PullResult::DoesNotFit;
    if (p.items.empty()) {
      item = 0;
      return PullResult::NoItems;
    }
    open_pull_down(p, attrs_);
    const PullResult result = choose_item(p, m, item, other);
    if (result != PullResult::Chosen) close_pull_down(p);
    return result;
  }

  // Takes the pull-down's keys until one ends it. Pointing at an item highlights it and
  // pointing at another title opens that one; a left click chooses the item clicked,
  // opens another title clicked, and anywhere else closes the pull-down.
  PullResult choose_item(const PullDown& p, int m, int& item, int& other) {
    int current = 1;
    for (;;) {
      show_choice(p, current, attrs_);
      const console::KeyEvent key = pointer_.next(mouse_);
      MenuAction action = menu_key(key.ascii, key.scan).in_pull_down;
      if (key.right) action = MenuAction::Back;
      if (key.left && action != MenuAction::Back) {
        if (const int i = p.item_at(key.at); i != 0) {
          select_item(p, current, i);
          show_choice(p, current, attrs_);
          item = i;
          return PullResult::Chosen;
        }
        other = title_at(key.at);
        return other != 0 && other != m ? PullResult::OtherTitle : PullResult::Closed;
      }
      if (const std::optional<int> next = item_moved_to(action, current, p.count())) {
        select_item(p, current, *next);
        continue;
      }
      switch (action) {
        case MenuAction::Back: return PullResult::Closed;
        case MenuAction::NextTitle: return PullResult::NextTitle;
        case MenuAction::PrevTitle: return PullResult::PrevTitle;
        case MenuAction::Take: item = current; return PullResult::Chosen;
        case MenuAction::Help: help(); break;
        default:
          if (const int i = item_with_letter(p, key.ascii); i != 0) {
            item = i;
            return PullResult::Chosen;
          }
          break;
      }
      const auto moved = pointer_.moved();
      if (!moved) continue;
      if (const int i = p.item_at(*moved); i != 0 && i != current) select_item(p, current, i);
      other = title_at(*moved);
      if (other != 0 && other != m) return PullResult::OtherTitle;
    }
  }

  // Moves the bar from the current item to the next one.
  void select_item(const PullDown& p, int& current, int next) {
    console::PAINTAREA(p.row_of(current), p.left, p.row_of(current), p.right, attrs_.plain);
    current = next;
  }

  state::SharedState& s_;
  const MenuTexts& texts_;
  int mouse_;
  Attrs attrs_;
  toolkit::PointerWatch pointer_;
  std::vector<Title> titles_;
};

// The frame of a line across the screen: the bar on row 2, the status line on row 24.
console::FrameRequest line_frame(int row) {
  return {.top = row,
          .left = 2,
          .bottom = row,
          .right = 79,
          .style = console::kFrameDoubleTop,
          .fg = 7,
          .bg = 0};
}

void draw_status(const Attrs& a, int mono, std::string_view data_dir, int players, int adults,
                 int teams, int leagues) {
  console::OPENWINDOW(line_frame(2));
  console::FrameRequest status = line_frame(24);
  status.title_colour = mono == 1 ? 15 : 14;
  status.title = "File Contents";
  console::OPENWINDOW(status);
  console::SCRWRITE(
      "Leagues:    Teams:     Players:      Adults:     DataDir:                     ", 24, 2,
      a.plain);
  console::SCRWRITE(toolkit::number_text(leagues), 24, 10, a.selection);
  console::SCRWRITE(toolkit::number_text(teams), 24, 20, a.selection);
  console::SCRWRITE(toolkit::number_text(players), 24, 33, a.selection);
  console::SCRWRITE(toolkit::number_text(adults), 24, 46, a.selection);
  console::SCRWRITE(fit(data_dir, 20), 24, 59, a.selection);
}

}  // namespace

// The main menu's choice of the next thing to do.
void MENUBAR(state::SharedState& s, const MenuTexts& texts, int& menu, int& item,
             std::string_view data_dir, int players, int adults, int teams, int leagues, int mouse,
             int monochrome) {
  // Stays in force while the menu runs. Each path through the function reaches the SETBLINK(1) at
  // the end, and an added early return would have to call it as well.
  console::SETBLINK(0);
  const bool mono = monochrome == 1;
  const Attrs attrs{console::MAKEATTR(7, 0),
                    mono ? console::MAKEATTR(0, 7) : console::MAKEATTR(0, 6),
                    mono ? console::MAKEATTR(15, 0) : console::MAKEATTR(14, 0)};
  s.attr.menu_selection = attrs.selection;
  draw_status(attrs, monochrome, data_dir, players, adults, teams, leagues);

  MenuBar bar(s, texts, mouse, attrs);
  // Cleared first, so that Esc or a pull-down without a choice comes back as item 0.
  item = 0;
  // When the bar cannot be shown, menu keeps the caller's value; main_menu passes 0 and so treats
  // this like Esc.
  if (console::SCREENROWS() >= 2 && bar.draw_bar()) {
    if (menu < 1 || menu > bar.title_count()) menu = 1;
    menu = bar.run(menu, item);
  }
  console::SETBLINK(1);
}

}  // namespace shell
