// TAGWREC: the tag browser over the index buffer.

#include "selection/tagwrec.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/block.h"
#include "base/control.h"
#include "console/cursor.h"
#include "console/key_services.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "help/helpview.h"
#include "toolkit/msgbox.h"
#include "toolkit/number_text.h"
#include "toolkit/pointer.h"

namespace selection {
namespace {

namespace keys = console::keys;

constexpr std::string_view kHelpLine1 =
    "  Select by TAGGING - Alt-F10 <ALL>  - ESC to Abort - F10 Toggles ON/OFF        ";
// Named in the blanks at the end of the first help line when the browser has it.
constexpr std::string_view kConditionKeyName = "F3 <IF>";
constexpr int kConditionKeyCol = 74;
constexpr std::string_view kHelpLine2Tail =
    "  <F10=TAGOFF>  <Enter>  <PgUp>  <PgDn>  <Home>  <End>  F9 = DONE  ";
constexpr int kLabelCol = 17;

// What one key or button asks the browser to do.
enum class Action {
  None,
  Abort,
  Select,
  Up,
  Down,
  PageUp,
  PageDown,
  Middle,
  Home,
  End,
  TagMode,
  TagAll,
  Done,
  Help,
  Condition,
  Letter,
  Other
};

// The colours of the browser, by the monochrome flag.
struct Palette {
  int frame_fg, frame_bg;
  int line, line_tagged, highlight, highlight_tagged;
  int status, help, label;
};

Palette palette_for(int monochrome) {
  const bool mono = monochrome == 1;
  return Palette{mono ? 0 : 4,
                 7,
                 console::MAKEATTR(0, 7),
                 console::MAKEATTR(0, 15),
                 console::MAKEATTR(7, 0),
                 console::MAKEATTR(15, 0),
                 console::MAKEATTR(0, mono ? 7 : 3),
                 console::MAKEATTR(mono ? 0 : 4, 7),
                 console::MAKEATTR(7, mono ? 0 : 4)};
}

// x as a blank and its digits, right-aligned in five characters.
std::string five(int x) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5s", (" " + std::to_string(x)).c_str());
  return buf;
}

Action action_of_key(const console::KeyEvent& key, int name_column) {
  if (key.ascii != 0) {
    switch (key.ascii) {
      case keys::kEsc: return Action::Abort;
      case keys::kEnter:
      case keys::kSpace: return Action::Select;
      case keys::kCtrlE: return Action::Up;
      case keys::kCtrlX: return Action::Down;
      case keys::kCtrlR: return Action::PageUp;
      case keys::kCtrlC: return Action::PageDown;
      default: break;
    }
    if (key.ascii >= 'A' && key.ascii <= 'Z' && name_column > 0) return Action::Letter;
    return Action::Other;
  }
  switch (key.scan) {
    case 0: return Action::None;
    case keys::kUp: return Action::Up;
    case keys::kDown: return Action::Down;
    case keys::kPgUp: return Action::PageUp;
    case keys::kPgDn: return Action::PageDown;
    case keys::kHome: return Action::Home;
    case keys::kEnd: return Action::End;
    case keys::kF10: return Action::TagMode;
    case keys::kAltF10: return Action::TagAll;
    case keys::kF9: return Action::Done;
    case keys::kF1: return Action::Help;
    case keys::kF3: return Action::Condition;
    default: return Action::Other;
  }
}

// Keeps the whole screen and bright backgrounds for the browser's lifetime: the tagged
// lines need bit 7 as a bright background; blinking comes back with the old screen.
class ScreenKeeper {
 public:
  ScreenKeeper() : saved_(console::SAVEAREA(1, 1, 25, 80)) { console::SETBLINK(0); }
  ~ScreenKeeper() {
    console::RESTAREA(saved_, 1, 1, 25, 80);
    console::SETBLINK(1);
  }
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;

 private:
  console::AreaBuffer saved_;
};

class Browser {
 public:
  Browser(state::SharedState& state, const TagRequest& rq)
      : state_(state), rq_(rq), colours_(palette_for(rq.monochrome)) {
    length_ = rq.entry_length;
    // An entry needs its record number and some listing text; the count is trusted only
    // as far as the buffer holds entries.
    nt_ = length_ > 2 ? std::clamp(rq.count, 0, static_cast<int>(rq.index.size()) / length_) : 0;
    top_row_ = rq.top_row;
    bottom_row_ = std::max(rq.bottom_row, rq.top_row);
    left_ = rq.left_col;
    right_ = left_ + length_ + 1;
    const int title_length = static_cast<int>(rq.title.size());
    if (title_length > right_ - left_) right_ = left_ + title_length + 2;
    if (right_ - left_ < 25) right_ = left_ + 27;
    rows_ = bottom_row_ - top_row_ + 1;
    name_column_ = std::max(rq.name_column, 0);
    tags_.assign(static_cast<std::size_t>(nt_) + 1, false);
    first_page(rq.start_entry);
  }

  TagResult run() {
    const ScreenKeeper keeper;
    open_window();
    return loop();
  }

 private:
  int current() const { return top_ + line_ - 1; }

  void first_page(int start) {
    top_ = (start >= 1 && start <= nt_) ? start : 1;
    line_ = 1;
    if (top_ + rows_ > nt_) {
      top_ = nt_ - rows_ + 1;
      line_ = start - top_ + 1;
    }
    if (top_ < 1) top_ = 1;
    line_ = std::clamp(line_, 1, std::max(1, std::min(rows_, nt_ - top_ + 1)));
  }

  void open_window() {
    console::OPENWINDOW({.top = top_row_,
                         .left = left_,
                         .bottom = bottom_row_,
                         .right = right_,
                         .style = console::kFrameDouble,
                         .fg = colours_.frame_fg,
                         .bg = colours_.frame_bg,
                         .shadow = -2,
                         .title = rq_.title});
    console::SCRWRITE(kHelpLine1, 24, 1, colours_.help);
    if (rq_.tag_by_condition)
      console::SCRWRITE(kConditionKeyName, 24, kConditionKeyCol, colours_.help);
    const std::string line2 = std::string("  Press:  ") + '\x18' + ' ' + '\x19' +
                              std::string(kHelpLine2Tail);
    console::SCRWRITE(line2, 25, 1, colours_.help);
    // The status colour is the shared highlighted-list-line colour.
    state_.attr.bar = colours_.status;
    draw();
    draw_label();
  }

  std::string listing(int n) const {
    if (n < 1 || n > nt_)
      return std::string(static_cast<std::size_t>(std::max(length_ - 2, 0)), ' ');
    return base::BLOCKGET(rq_.index, n, length_).substr(0, static_cast<std::size_t>(length_ - 2));
  }

  void draw() {
    for (int j = 1; j <= rows_; ++j) {
      const int n = top_ + j - 1;
      const bool tagged = n >= 1 && n <= nt_ && tags_[static_cast<std::size_t>(n)];
      const bool lit = j == line_;
      const int attr = lit ? (tagged ? colours_.highlight_tagged : colours_.highlight)
                           : (tagged ? colours_.line_tagged : colours_.line);
      console::SCRWRITE(" " + listing(n) + " ", top_row_ + j - 1, left_, attr);
    }
    const int last_shown = std::min(top_ + rows_ - 1, nt_);
    const std::string status = " Last=" + five(last_shown) + " of" + five(nt_) +
                               " Max    Marked=" + five(marked_);
    console::SCRWRITE(std::string(41, ' '), bottom_row_ + 1, left_ + 2, colours_.status);
    console::SCRWRITE(status, bottom_row_ + 1, left_ + 3, colours_.status);
  }

  void draw_label() {
    console::SCRWRITE(tag_mode_ ? "F10=TAGON " : "F10=TAGOFF", 25, kLabelCol, colours_.label);
  }

  void toggle(int n) {
    if (n < 1 || n > nt_) return;
    const auto i = static_cast<std::size_t>(n);
    tags_[i] = !tags_[i];
    marked_ += tags_[i] ? 1 : -1;
  }

  // Toggles the entries from `from` up to `to`; empty when `from` lies past `to`.
  void toggle_up(int from, int to) {
    for (int n = from; n <= to; ++n) toggle(n);
  }

  // Toggles the entries from `from` down to `to`; empty when `from` lies below `to`.
  void toggle_down(int from, int to) {
    for (int n = from; n >= to; --n) toggle(n);
  }

  // Returns false when nothing moved (at the first entry), which is not redrawn.
  bool up() {
    if (line_ < 2 && top_ < 2) return false;
    if (line_ > 1) --line_;
    else --top_;
    if (tag_mode_) toggle(current());
    paging_down() = false;
    return true;
  }

  void down() {
    bool moved = true;
    if (line_ < rows_ && current() < nt_) ++line_;
    else if (top_ + rows_ - 1 < nt_) ++top_;
    else moved = false;
    if (!moved) return;
    paging_down() = true;
    if (tag_mode_) toggle(current());
  }

  void page_up() {
    if (tag_mode_) toggle_down(current() - 1, std::max(current() - rows_, 1));
    if (top_ > rows_) {
      top_ -= rows_;
    } else if (top_ > 1) {
      top_ = 1;
      paging_down() = true;
    }
  }

  void page_down() {
    if (tag_mode_) toggle_up(current() + 1, std::min(current() + rows_, nt_));
    if (top_ + 2 * rows_ - 1 < nt_) {
      top_ += rows_;
    } else {
      top_ = std::max(nt_ - rows_ + 1, 1);
      paging_down() = false;
    }
    if (top_ > nt_) top_ = std::max(nt_, 1);
    if (top_ + line_ - 1 >= nt_) line_ = nt_ - top_ + 1;
  }

  void home() {
    if (tag_mode_) toggle_down(current() - 1, 1);
    top_ = 1;
    line_ = nt_ == 0 ? 0 : 1;
  }

  void end() {
    if (tag_mode_) toggle_up(current() + 1, nt_);
    top_ = std::max(nt_ - rows_ + 1, 1);
    line_ = nt_ - top_ + 1;
  }

  void switch_tag_mode() {
    tag_mode_ = !tag_mode_;
    if (tag_mode_) toggle(current());
    draw_label();
  }

  void tag_all() {
    std::fill(tags_.begin(), tags_.end(), tag_all_);
    marked_ = tag_all_ ? nt_ : 0;
    tag_all_ = !tag_all_;
  }

  std::string prefix_of(int n) const {
    return listing(n).substr(0, static_cast<std::size_t>(name_column_ - 1));
  }

  // Where a search for the same letter again starts: the next group after the entry
  // found last, or the entry after it when every entry is in that one group.
  int search_start(int letter) const {
    const auto& memory = state_.tag_memory;
    if (letter != memory.letter || memory.found < 1 || memory.found > nt_) return 1;
    for (int n = memory.found; n <= nt_; ++n) {
      if (prefix_of(n) != memory.prefix) return n;
    }
    for (int n = 1; n < memory.found; ++n) {
      if (prefix_of(n) != memory.prefix) return n;
    }
    return memory.found + 1;
  }

  // Returns false when no entry from the start position has the letter at the name column.
  bool letter_search(int letter) {
    const auto column = static_cast<std::size_t>(name_column_ - 1);
    for (int f = search_start(letter); f <= nt_; ++f) {
      const std::string text = listing(f);
      if (column >= text.size() || static_cast<unsigned char>(text[column]) != letter) continue;
      top_ = f;
      line_ = 1;
      state_.tag_memory.letter = letter;
      state_.tag_memory.found = f;
      state_.tag_memory.prefix = prefix_of(f);
      if (top_ + rows_ > nt_) {
        top_ = std::max(nt_ - rows_ + 1, 1);
        line_ = f - top_ + 1;
      }
      return true;
    }
    return false;
  }

  TagResult collect() const {
    TagResult result;
    result.first = nt_;
    result.last = 1;
    for (int n = 1; n <= nt_; ++n) {
      if (!tags_[static_cast<std::size_t>(n)]) continue;
      ++result.count;
      result.first = std::min(result.first, n);
      result.last = n;
      result.records.push_back(record_of(n));
    }
    return result;
  }

  // The record number in the last two bytes of entry n.
  int record_of(int n) const {
    const std::string entry = base::BLOCKGET(rq_.index, n, length_);
    const auto lo = static_cast<unsigned char>(entry[static_cast<std::size_t>(length_ - 2)]);
    const auto hi = static_cast<unsigned char>(entry[static_cast<std::size_t>(length_ - 1)]);
    return static_cast<std::int16_t>(lo | (hi << 8));
  }

  // Tags every listed record that meets the condition asked for, and says how many more
  // that made; tags already set stay.
  void tag_by_condition() {
    std::vector<int> records;
    for (int n = 1; n <= nt_; ++n) records.push_back(record_of(n));
    const std::optional<std::vector<bool>> met = rq_.tag_by_condition(records);
    if (!met) return;
    int meeting = 0;
    int added = 0;
    for (int n = 1; n <= nt_ && n <= static_cast<int>(met->size()); ++n) {
      if (!(*met)[static_cast<std::size_t>(n - 1)]) continue;
      ++meeting;
      if (tags_[static_cast<std::size_t>(n)]) continue;
      toggle(n);
      ++added;
    }
    draw();
    toolkit::MSGBOX(added_text(added, meeting), rq_.monochrome, rq_.mouse);
  }

  static std::string added_text(int added, int meeting) {
    return toolkit::number_text(added) + (added == 1 ? " MORE RECORD" : " MORE RECORDS") +
           " TAGGED -" + toolkit::number_text(meeting) + (meeting == 1 ? " MEETS" : " MEET") +
           " THE CONDITION ";
  }

  // The middle button's paging direction, kept from one call to the next.
  bool& paging_down() { return state_.tag_memory.page_down; }

  // Carries out one action; returns false when the page needs no redraw.
  bool perform(Action action, int ascii) {
    switch (action) {
      case Action::Select:
        toggle(current());
        down();
        return true;
      case Action::Up: return up();
      case Action::Down: down(); return true;
      case Action::PageUp: page_up(); return true;
      case Action::PageDown: page_down(); return true;
      case Action::Middle:
        if (paging_down()) page_down();
        else page_up();
        return true;
      case Action::Home: home(); return true;
      case Action::End: end(); return true;
      case Action::TagMode: switch_tag_mode(); return true;
      case Action::TagAll: tag_all(); return true;
      case Action::Help: help::HELPVIEW(state_.help_file, state_.help_topic); return false;
      case Action::Condition:
        if (!rq_.tag_by_condition) {
          console::BELL();
          return true;
        }
        tag_by_condition();
        return true;
      case Action::Letter:
        if (letter_search(ascii)) return true;
        console::BELL();
        return false;
      case Action::Other: console::BELL(); return true;
      default: return false;
    }
  }

  // The line of an entry under a cell, or 0.
  int line_under(console::MousePos at) const {
    return toolkit::line_at(at, top_row_, left_, right_, std::min(rows_, nt_ - top_ + 1));
  }

  // Pointing at a line of the list makes it the current one by the Up and Down moves
  // that lead there, which tag in tag mode as the keys do; pointing at the frame above
  // or below the lines scrolls by one.
  void point_at(console::MousePos at) {
    if (at.col < left_ || at.col > right_ || at.row < top_row_ - 1 || at.row > bottom_row_ + 1)
      return;
    const int rows = at.row - (top_row_ + line_ - 1);
    for (int i = 0; i < rows; ++i) down();
    for (int i = 0; i > rows; --i) up();
    if (rows != 0) draw();
  }

  TagResult loop() {
    toolkit::PointerWatch pointer;
    for (;;) {
      const console::KeyEvent key = pointer.next(rq_.mouse);
      // A left click acts where it was made: on the line clicked, none off the lines.
      if (key.left > 0) point_at(key.at);
      std::vector<Action> actions;
      if (const Action a = action_of_key(key, name_column_); a != Action::None)
        actions.push_back(a);
      if (key.right > 0) actions.push_back(Action::Abort);
      if (key.left > 0 && line_under(key.at) != 0) actions.push_back(Action::Select);
      if (key.middle > 0) actions.push_back(Action::Middle);
      for (const Action action : actions) {
        if (action == Action::Abort) return TagResult{};
        if (action == Action::Done) return collect();
        if (perform(action, key.ascii)) draw();
        // The viewer's pointer movements were its own.
        if (action == Action::Help) pointer.saw(console::MOUSEWHERE());
      }
      if (const auto moved = pointer.moved()) point_at(*moved);
    }
  }

  state::SharedState& state_;
  const TagRequest& rq_;
  Palette colours_;
  int length_ = 0;
  int nt_ = 0;
  int top_row_ = 0;
  int bottom_row_ = 0;
  int left_ = 0;
  int right_ = 0;
  int rows_ = 0;
  int name_column_ = 0;
  std::vector<bool> tags_;
  int marked_ = 0;
  int top_ = 1;
  int line_ = 1;
  bool tag_mode_ = false;
  bool tag_all_ = true;
};

}  // namespace

TagResult TAGWREC(state::SharedState& state, const TagRequest& request) {
  return Browser(state, request).run();
}

}  // namespace selection
