// HELPVIEW: the online help, a topic list beside the text of the selected topic.

#include "help/helpview.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "console/cursor.h"
#include "console/key_services.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "help/helpfile.h"
#include "toolkit/pointer.h"
#include "toolkit/savedscreen.h"
#include "toolkit/strip.h"

namespace help {
namespace {

namespace keys = console::keys;

// The viewer's colours do not follow the configured ones.
constexpr int kPlain = 0x07;
constexpr int kSelected = 0x70;
constexpr int kFrameFg = 6;
constexpr int kTitleFg = 14;
constexpr int kKeyLine = 0x0E;
constexpr int kLabel = 0x70;

// Both windows have 22 interior rows, 2..23; the list is 20 columns wide from column 2,
// the text 56 from column 24.
constexpr int kFirstRow = 2;
constexpr int kPageRows = 22;
constexpr int kListCol = 2;
constexpr int kListRight = 21;
constexpr int kTextCol = 24;
constexpr int kTextRight = 79;
constexpr int kPageStep = 21;

constexpr std::string_view kKeyLineText =
    "        Select Topic                     to View Topic         Help        End  ";
static_assert(kKeyLineText.size() == 80);

constexpr std::array<std::string_view, 15> kHelpOnHelp = {
    " ",
    "    *** HOW TO USE ONLINE HELP ***",
    " ",
    "  Keyboard Users:",
    "  Use Up/Dn arrows to select a TOPIC",
    "  Use PgDn/PgUp to view all info on a TOPIC",
    "  Press ESC key to exit back to program",
    " ",
    "  Mouse Users:",
    "  Move mouse up/down to select a TOPIC",
    "  Click LEFT  button to Page Down in text",
    "  Click MID   button to Page Up   in text",
    "  Click RIGHT button to exit back to program",
    " ",
    "    *** Press ESC to view TOPIC ***",
};

void write_key_line() {
  console::SCRWRITE(kKeyLineText, 25, 1, kKeyLine);
  console::SCRWRITE(std::string{' ', '\x18', '\x19', ' '}, 25, 4, kLabel);
  console::SCRWRITE(" PgDn/PgUp ", 25, 30, kLabel);
  console::SCRWRITE(" F1 ", 25, 59, kLabel);
  console::SCRWRITE(" ESC ", 25, 70, kLabel);
}

void open_frame(int left, int right, int title_colour, std::string title) {
  console::OPENWINDOW({.top = kFirstRow,
                       .left = left,
                       .bottom = kFirstRow + kPageRows - 1,
                       .right = right,
                       .style = console::kFrameDoubleTop,
                       .fg = kFrameFg,
                       .bg = 0,
                       .title_colour = title_colour,
                       .title = std::move(title)});
}

// The viewer's state while it is open: selected topic s, first listed topic f and the
// text's top line p.
class Viewer {
 public:
  Viewer(HelpFile file, int topic, bool mouse)
      : file_(std::move(file)), n_(file_.topic_count()), mouse_(mouse) {
    if (topic > 1 && topic <= n_) {
      s_ = topic;
      if (s_ > kPageRows) {
        f_ = n_ - (kPageRows - 1);
        // Keep the selected topic in view when it lies far above the end of the list.
        if (f_ > s_) f_ = s_ - (kPageRows - 1);
      }
    }
  }

  // Runs until the user leaves; returns the selected topic.
  int run();

 private:
  int selected_row() const { return kFirstRow + s_ - f_; }
  int rows_to(console::MousePos at) const;
  void redraw_list();
  void show_topic();
  void draw_page() const;
  void show_help_on_help() const;
  // Handles one key of the topic view; false when the viewer closes.
  bool act(const console::KeyEvent& key);
  // Handles a key or click of the help on help; false when it stays.
  bool leaves_help_on_help(const console::KeyEvent& key);
  void point_at(console::MousePos at);

  HelpFile file_;
  int n_;
  bool mouse_;
  int s_ = 1;
  int f_ = 1;
  int p_ = 1;
  TopicText text_{};
  bool help_on_help_ = false;
};

void Viewer::redraw_list() {
  for (int i = 1; i <= kPageRows; ++i) {
    const int entry = f_ + i - 1;
    if (entry > n_ + 1) continue;
    console::SCRWRITE(file_.name(entry), kFirstRow + i - 1, kListCol,
                      entry == s_ ? kSelected : kPlain);
  }
  show_topic();
}

void Viewer::show_topic() {
  p_ = 1;
  text_ = file_.topic(s_);
  std::string name = file_.name(s_);
  toolkit::STRIP(name);
  open_frame(kTextCol, kTextRight, kSelected, " " + name + " ");
  draw_page();
}

// The page from line p: lines F + p - 1 on, as long as they belong to the topic.
void Viewer::draw_page() const {
  const std::string blanks(kRecordLength, ' ');
  for (int row = kFirstRow; row < kFirstRow + kPageRows; ++row)
    console::SCRWRITE(blanks, row, kTextCol, kPlain);
  const int last = text_.first + text_.count - 1;  // one past the topic's last line
  for (int i = 1; i <= kPageRows; ++i) {
    const int line = p_ + text_.first + i - 2;
    if (line < last) console::SCRWRITE(file_.record(line), kFirstRow + i - 1, kTextCol, kPlain);
  }
}

void Viewer::show_help_on_help() const {
  const std::string blanks(kRecordLength, ' ');
  for (int row = kFirstRow; row < kFirstRow + kPageRows; ++row)
    console::SCRWRITE(blanks, row, kTextCol, kPlain);
  int row = kFirstRow + 1;
  for (std::string_view line : kHelpOnHelp) console::SCRWRITE(line, row++, kTextCol, kPlain);
}

// How many rows the pointer is below the selected entry (negative: above), when it is in
// the topic list window, whose frame rows lie one past the first and last entry shown.
int Viewer::rows_to(console::MousePos at) const {
  const bool in_list = at.col >= kListCol - 1 && at.col <= kListRight + 1 &&
                       at.row >= kFirstRow - 1 && at.row <= kFirstRow + kPageRows;
  return in_list ? at.row - selected_row() : 0;
}

// Pointing at a topic selects it, one Up or Down at a time as the keys would; pointing
// at a frame row scrolls the list by one.
void Viewer::point_at(console::MousePos at) {
  const int rows = rows_to(at);
  const console::KeyEvent step{0, rows > 0 ? keys::kDown : keys::kUp};
  for (int i = 0; i < std::abs(rows); ++i) act(step);
}

// The mouse buttons page as the help on help says: left pages down, middle pages up.
bool Viewer::act(const console::KeyEvent& key) {
  const bool ext = key.ascii == 0;
  if (key.ascii == keys::kEsc || key.right) return false;
  if ((ext && key.scan == keys::kUp) || key.ascii == keys::kCtrlE) {
    if (s_ > 1) {
      if (f_ == s_) --f_;
      --s_;
      redraw_list();
    }
  } else if ((ext && key.scan == keys::kDown) || key.ascii == keys::kCtrlX) {
    if (s_ < n_) {
      ++s_;
      if (s_ == f_ + kPageRows) ++f_;
      redraw_list();
    }
  } else if ((ext && key.scan == keys::kPgUp) || key.middle) {
    p_ = std::max(p_ - kPageStep, 1);
    draw_page();
  } else if ((ext && key.scan == keys::kPgDn) || key.left) {
    p_ = std::max(std::min(p_ + kPageStep, text_.count - 1), 1);
    draw_page();
  } else if (ext && key.scan == keys::kHome) {
    f_ = 1;
    s_ = 1;
    redraw_list();
  } else if (ext && key.scan == keys::kEnd) {
    f_ = std::max(n_ - (kPageRows - 1), 1);
    s_ = std::max(n_, 1);
    redraw_list();
  } else if (ext && key.scan == keys::kF1) {
    show_help_on_help();
    help_on_help_ = true;
  }
  return true;
}

bool Viewer::leaves_help_on_help(const console::KeyEvent& key) {
  if (key.ascii == keys::kEsc || key.right) {
    help_on_help_ = false;
    draw_page();
    return true;
  }
  console::BELL();
  return false;
}

int Viewer::run() {
  toolkit::PointerWatch pointer;
  open_frame(kListCol, kListRight, kTitleFg, " HELP TOPIC ");
  redraw_list();
  write_key_line();
  for (;;) {
    const console::KeyEvent key = pointer.next(mouse_ ? 1 : 0);
    const bool pressed = key.ascii || key.scan || key.left || key.middle || key.right;
    if (help_on_help_) {
      if (pressed && leaves_help_on_help(key)) continue;
      // Pointing at another topic is refused as a key would be, once per movement.
      const auto moved = pointer.moved();
      if (moved && rows_to(*moved) != 0) console::BELL();
      continue;
    }
    // A paging click pages the text of the topic it was made on.
    if (key.left || key.middle) point_at(key.at);
    if (pressed && !act(key)) return s_;
    if (const auto moved = pointer.moved()) point_at(*moved);
  }
}

}  // namespace

void HELPVIEW(std::string_view help_file, int& topic) {
  const bool mouse = console::MOUSEINIT() >= 1;
  const toolkit::SavedScreen saved;
  std::optional<HelpFile> file = read_help_file(help_file);
  if (!file) {
    console::BELL();
    return;
  }
  Viewer viewer(std::move(*file), topic, mouse);
  topic = viewer.run();
}

}  // namespace help
