// The field list window.

#include "globaledit/field_list_window.h"

#include <algorithm>
#include <cstdio>

#include "console/key_services.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "toolkit/number_text.h"
#include "toolkit/savedscreen.h"

namespace globaledit {
namespace {

namespace keys = console::keys;

// Lays out the current file's fields as text lines and pages through them in a framed window.
// field_list_lines builds the whole list up front, using add_entry and move_to to keep its two
// columns aligned. show_field_list then redraws a 20-row slice of it after each key press, and the
// index of the top line is its only paging state.
constexpr int kTop = 3;  // interior rows 3..22, columns 2..79
constexpr int kBottom = 22;
constexpr int kLeft = 2;
constexpr int kRight = 79;
constexpr int kWidth = kRight - kLeft + 1;
constexpr int kPageRows = kBottom - kTop + 1;
constexpr int kLengthCol = 27;  // the columns of one line, 1-based
constexpr int kRightCol = 40;
constexpr int kRightLengthCol = 66;
constexpr std::string_view kHint = " PgUp PgDn Home End: page   Esc: close ";

// Pads (or cuts, keeping one blank) the line to reach 1-based column col.
void move_to(std::string& line, int col) {
  // Text already at or past the column is cut one short, so a blank always separates it from what
  // follows. For column 27, a line of 30 characters is cut to 25 and padded to 26.
  const auto at = static_cast<std::size_t>(col - 1);
  if (line.size() >= at) line.resize(at > 0 ? at - 1 : 0);
  line.resize(at, ' ');
}

// Number and " = " take six characters, so at either length column a label keeps at most 19 before
// move_to cuts it.
void add_entry(std::string& line, const state::FieldSpec& field, int number, int length_col) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%3d", number);
  line += std::string(digits) + " = " + field.label;
  move_to(line, length_col);
  line += "Length=" + toolkit::printed_number(field.width);
}

}  // namespace

std::vector<std::string> field_list_lines(const state::SharedState& state) {
  const state::FileSpec& spec = state.specs[static_cast<std::size_t>(state.file)];
  const int last = spec.last_field;
  std::vector<std::string> lines;
  lines.push_back(" FIELDS AVAILABLE AND THEIR LENGTHS FOR `" + state.file_name +
                  "' DATABASE FILE    " + state.heading);
  lines.emplace_back();
  // The left column takes fields 0 to half and the right one the rest. With last 9, half is 4 and
  // field 0 stands beside field 5.
  const int half = last / 2;
  for (int i = 0; i <= half; ++i) {
    std::string line;
    add_entry(line, spec.fields[static_cast<std::size_t>(i)], i, kLengthCol);
    const int j = i + half + 1;
    // An even last leaves the final left entry without a partner: with last 8, row 4 would need
    // field 9.
    if (j <= last) {
      move_to(line, kRightCol);
      add_entry(line, spec.fields[static_cast<std::size_t>(j)], j, kRightLengthCol);
    }
    lines.push_back(std::move(line));
  }
  lines.emplace_back();
  return lines;
}

void show_field_list(state::SharedState& state) {
  const toolkit::SavedScreen saved;
  const std::vector<std::string> lines = field_list_lines(state);
  const int count = static_cast<int>(lines.size());
  // Highest top line that still fills the window: 24 lines give 4, and a list that fits gives 0,
  // so no key scrolls it.
  const int last_top = std::max(0, count - kPageRows);
  console::OPENWINDOW({.top = kTop,
                       .left = kLeft,
                       .bottom = kBottom,
                       .right = kRight,
                       .style = console::kFrameDouble,
                       .fg = state.fg,
                       .bg = state.bg,
                       .title = " FIELDS OF " + state.file_name + " "});
  // Row 23 lies just below the interior, so the paging loop never overwrites the hint.
  console::SCRWRITE(kHint, kBottom + 1, kLeft + (kWidth - static_cast<int>(kHint.size())) / 2,
                    state.attr.reverse);
  int top = 0;
  for (;;) {
    for (int row = 0; row < kPageRows; ++row) {
      std::string text = top + row < count ? lines[static_cast<std::size_t>(top + row)] : "";
      // Padding to the full width wipes what the previous page left on the row, also on rows past
      // the end of the list.
      text.resize(static_cast<std::size_t>(kWidth), ' ');
      console::SCRWRITE(text, kTop + row, kLeft, state.attr.normal);
    }
    const console::KeyEvent key = console::WAITKEY(state.mouse);
    if (key.ascii == keys::kEsc || key.right > 0) return;
    if (!key.is_extended()) continue;
    switch (key.scan) {
      case keys::kPgDn: top = std::min(last_top, top + kPageRows); break;
      case keys::kPgUp: top = std::max(0, top - kPageRows); break;
      case keys::kDown: top = std::min(last_top, top + 1); break;
      case keys::kUp: top = std::max(0, top - 1); break;
      case keys::kHome: top = 0; break;
      case keys::kEnd: top = last_top; break;
      default: break;
    }
  }
}

}  // namespace globaledit
