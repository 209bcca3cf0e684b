// MENUBAR: the bar level and the pull-down level of the main menu.

#include "shell/menubar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/control.h"
#include "console/key_services.h"
#include "console/mouse.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "help/helpview.h"
#include "toolkit/mouse_motion.h"
#include "toolkit/number_text.h"

namespace shell {
namespace {

namespace keys = console::keys;

struct Attrs {
  int plain = 0;
  int selection = 0;
  int hot = 0;
};

struct Title {
  std::string text;
  int start = 0;  // the title's first character stands at column start + 1
};

// What ended an open pull-down.
enum class PullResult { Chosen, Closed, NextTitle, PrevTitle, DoesNotFit, NoItems };

// An event of the menu: a key (possibly made from mouse motion) and button presses.
struct Event {
  int ascii = 0;
  int scan = 0;
  int left = 0;
  int right = 0;
  bool is_key(int code) const { return ascii == code; }
  bool is_ext(int code) const { return ascii == 0 && scan == code; }
};

// Reads keys, buttons and mouse motion relative to the place where the menu last put
// the mouse (the reference).
class EventReader {
 public:
  explicit EventReader(int mouse) : mouse_(mouse != 0) {}

  void set_reference(int row, int col) {
    ref_row_ = row;
    ref_col_ = col;
    console::MOUSEMOVE(row, col);
    const auto pos = console::MOUSEWHERE();
    last_row_ = pos.row;
    last_col_ = pos.col;
  }

  Event next() {
    for (;;) {
      const console::KeyEvent key = console::POLLKEY(mouse_ ? 1 : 0);
      Event e{key.ascii, key.scan, key.left, key.right};
      bool moved = false;
      if (mouse_) moved = motion_key(e);
      if (moved || key.ascii != 0 || key.scan != 0 || key.left || key.middle || key.right) return e;
      console::WAITINPUT();
    }
  }

 private:
  // Motion away from the reference counts as an arrow key, horizontal over vertical.
  // Only a movement since the last look counts, so a mouse left resting off the
  // reference neither repeats its key nor hides the keyboard.
  bool motion_key(Event& e) {
    const auto pos = console::MOUSEWHERE();
    if (pos.row == last_row_ && pos.col == last_col_) return false;
    last_row_ = pos.row;
    last_col_ = pos.col;
    const int scan = toolkit::motion_arrow(ref_row_, ref_col_);
    if (scan == 0) return false;
    e.ascii = 0;
    e.scan = scan;
    return true;
  }

  bool mouse_;
  int ref_row_ = 0;
  int ref_col_ = 0;
  int last_row_ = 0;
  int last_col_ = 0;
};

std::string fit(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

class MenuBar {
 public:
  MenuBar(state::SharedState& s, const MenuTexts& texts, int mouse, Attrs attrs)
      : s_(s), texts_(texts), mouse_(mouse != 0), attrs_(attrs), events_(mouse) {}

  // Lays out the bar; false when it cannot be shown.
  bool draw_bar() {
    std::string bar;
    for (int m = 1; m < static_cast<int>(texts_.size()) && !texts_[m][0].empty(); ++m) {
      titles_.push_back({texts_[m][0], static_cast<int>(bar.size()) + 3});
      bar += "  " + texts_[m][0];
    }
    if (bar.empty() || bar.size() > 78) return false;
    console::SCRWRITE(fit(bar, 78), 2, 2, attrs_.plain);
    return true;
  }

  int title_count() const { return static_cast<int>(titles_.size()); }

  // The bar level; returns the chosen menu (0 for Esc) and sets the item.
  int run(int menu, int& item) {
    if (mouse_) console::MOUSELIMIT(1, 1, 24, 79);
    highlight(menu);
    for (;;) {
      const Event e = events_.next();
      if (e.is_key(keys::kEsc) || e.right) return 0;
      bool open = false;
      if (e.is_key(keys::kEnter) || e.left) {
        open = true;
      } else if (e.is_key(keys::kTab) || e.is_key(keys::kSpace) || e.is_key(keys::kCtrlD) ||
                 e.is_ext(keys::kRight)) {
        move_to(next_title(menu), menu);
      } else if (e.is_key(keys::kCtrlO) || e.is_key(keys::kBackspace) || e.is_key(keys::kCtrlS) ||
                 e.is_ext(keys::kLeft)) {
        move_to(prev_title(menu), menu);
      } else if (e.is_ext(keys::kF1)) {
        help(2, title_mouse_col(menu));
      } else if (const int m = title_with_letter(e.ascii); m != 0) {
        move_to(m, menu);
        open = true;
      }
      while (open) {
        open = false;
        switch (pull_down(menu, item)) {
          case PullResult::Chosen:
          case PullResult::NoItems:
          case PullResult::DoesNotFit: return menu;
          case PullResult::Closed: highlight(menu); break;
          case PullResult::NextTitle:
            move_to(next_title(menu), menu);
            open = true;
            break;
          case PullResult::PrevTitle:
            move_to(prev_title(menu), menu);
            open = true;
            break;
        }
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
    console::PAINTAREA(2, t.start, 2, t.start + static_cast<int>(t.text.size()) + 1, attr);
  }

  void highlight(int m) {
    paint_title(m, attrs_.selection);
    for (int k = 1; k <= title_count(); ++k)
      if (k != m) console::SCRWRITE(title(k).text.substr(0, 1), 2, title(k).start + 1, attrs_.hot);
    if (mouse_) events_.set_reference(2, title_mouse_col(m));
  }

  int title_mouse_col(int m) const {
    return title(m).start + (static_cast<int>(title(m).text.size()) + 1) / 2;
  }

  // The viewer confines and moves the mouse for itself: the menu's limits and place
  // come back, so that its moves do not count as the user's.
  void help(int mouse_row, int mouse_col) {
    help::HELPVIEW(s_.help_file, s_.help_topic);
    if (!mouse_) return;
    console::MOUSELIMIT(1, 1, 24, 79);
    events_.set_reference(mouse_row, mouse_col);
  }

  void move_to(int m, int& menu) {
    paint_title(menu, attrs_.plain);
    menu = m;
    highlight(m);
  }

  // The pull-down of title m; on Chosen the item is set and the pull-down stays drawn.
  PullResult pull_down(int m, int& item) {
    std::vector<std::string> items;
    std::size_t w = 0;
    for (int i = 1; i < static_cast<int>(texts_[m].size()) && !texts_[m][i].empty(); ++i) {
      items.push_back(texts_[m][i]);
      w = std::max(w, texts_[m][i].size());
    }
    const int start = title(m).start;
    const int width = static_cast<int>(w);
    if (width + start + 6 > 80) return PullResult::DoesNotFit;
    if (items.empty()) {
      item = 0;
      return PullResult::NoItems;
    }
    const int n = static_cast<int>(items.size());
    const int left = start - 1;
    const int right = start + width + 2;
    const auto saved = console::SAVEAREA(4, left - 1, n + 5, right + 1);
    console::OPENWINDOW({.top = 5,
                         .left = left,
                         .bottom = n + 4,
                         .right = right,
                         .style = console::kFrameDoubleTop,
                         .fg = 7,
                         .bg = 0});
    for (int i = 1; i <= n; ++i)
      console::SCRWRITE(fit(items[i - 1], w), i + 4, start + 1, attrs_.plain);
    const auto close = [&] { console::RESTAREA(saved, 4, left - 1, n + 5, right + 1); };
    const int mouse_col = start - 1 + (width + 2) / 2;

    int current = 1;
    if (mouse_) events_.set_reference(5, mouse_col);
    const auto go = [&](int next) {
      console::PAINTAREA(current + 4, left, current + 4, right, attrs_.plain);
      current = next;
      if (mouse_) events_.set_reference(current + 4, mouse_col);
    };
    for (;;) {
      for (int i = 1; i <= n; ++i)
        console::SCRWRITE(items[i - 1].substr(0, 1), i + 4, start + 1, attrs_.hot);
      console::PAINTAREA(current + 4, left, current + 4, right, attrs_.selection);
      const Event e = events_.next();
      if (e.is_key(keys::kEsc) || e.right) {
        close();
        return PullResult::Closed;
      }
      if (e.is_key(keys::kEnter) || e.left) {
        item = current;
        return PullResult::Chosen;
      }
      if (e.is_key(keys::kTab) || e.is_key(keys::kSpace) || e.is_key(keys::kCtrlX) ||
          e.is_ext(keys::kDown)) {
        go(current == n ? 1 : current + 1);
      } else if (e.is_key(keys::kCtrlO) || e.is_key(keys::kBackspace) || e.is_key(keys::kCtrlE) ||
                 e.is_ext(keys::kUp)) {
        go(current == 1 ? n : current - 1);
      } else if (e.is_ext(keys::kF1)) {
        help(current + 4, mouse_col);
      } else if (e.is_key(keys::kCtrlD) || e.is_ext(keys::kRight)) {
        close();
        return PullResult::NextTitle;
      } else if (e.is_key(keys::kCtrlS) || e.is_ext(keys::kLeft)) {
        close();
        return PullResult::PrevTitle;
      } else if (e.is_ext(keys::kHome) || e.is_ext(keys::kPgUp)) {
        if (n > 2) go(1);
      } else if (e.is_ext(keys::kEnd) || e.is_ext(keys::kPgDn)) {
        go(n);
      } else if (e.ascii != 0) {
        for (int i = 1; i <= n; ++i) {
          if (static_cast<unsigned char>(items[i - 1][0]) == e.ascii) {
            item = i;
            return PullResult::Chosen;
          }
        }
      }
    }
  }

  state::SharedState& s_;
  const MenuTexts& texts_;
  bool mouse_;
  Attrs attrs_;
  EventReader events_;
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
  console::SETBLINK(0);
  const bool mono = monochrome == 1;
  const Attrs attrs{console::MAKEATTR(7, 0),
                    mono ? console::MAKEATTR(0, 7) : console::MAKEATTR(0, 6),
                    mono ? console::MAKEATTR(15, 0) : console::MAKEATTR(14, 0)};
  s.attr.menu_selection = attrs.selection;
  draw_status(attrs, monochrome, data_dir, players, adults, teams, leagues);

  MenuBar bar(s, texts, mouse, attrs);
  item = 0;
  if (console::SCREENROWS() >= 2 && bar.draw_bar()) {
    if (menu < 1 || menu > bar.title_count()) menu = 1;
    menu = bar.run(menu, item);
  }
  console::SETBLINK(1);
}

}  // namespace shell
