// LINEEDIT: the one-line field editor behind every typed answer of the program.

#include "toolkit/lineedit.h"

#include <algorithm>

#include "console/cursor.h"
#include "console/key_services.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "toolkit/beep.h"

namespace toolkit {
namespace {

namespace keys = console::keys;

// The middle mouse button reaches the caller as this extended key.
constexpr int kMiddleClickScan = 110;

// Where the " INSERT " indicator stands while insert mode is on.
constexpr int kIndicatorRow = 25;
constexpr int kIndicatorCol = 73;
constexpr std::string_view kIndicator = " INSERT ";

bool is_separator(char ch) { return ch == '-' || ch == '/'; }

// A click stands for a key: left Enter, right Esc, middle NUL + 110.
console::KeyEvent as_key(const console::KeyEvent& event) {
  if (!event.is_click()) return event;
  if (event.left) return {keys::kEnter, 0};
  if (event.right) return {keys::kEsc, 0};
  return {0, kMiddleClickScan};
}

// One edit in progress: the field, the cursor column P and insert mode.
class Editor {
 public:
  Editor(std::string_view initial, int row, int col, int text_attr, int cursor_attr)
      : text_(initial),
        row_(row),
        start_(col),
        end_(col + static_cast<int>(initial.size())),
        text_attr_(text_attr),
        cursor_attr_(cursor_attr),
        normal_top_(cursor_attr == console::MAKEATTR(7, 0) ? 0 : 3) {
    console::SCRWRITE(text_, row_, start_, text_attr_);
    pos_ = first_editable();
    place_cursor();
  }

  // Shows the character under the cursor in the cursor attribute.
  void highlight() const { draw_at_cursor(cursor_attr_); }
  // Shows it in the text attribute again before a key acts on it.
  void unhighlight() const { draw_at_cursor(text_attr_); }

  void type(char ch);
  void backspace();
  void left();
  void right();
  void toggle_insert();
  void delete_char();
  void home() { pos_ = first_editable(); }
  void end();
  void clear_to_end();

  // Leaves insert mode's indicator area as it was and hands back the field.
  std::string finish() {
    if (!saved_.empty()) console::SCRWRITE(saved_, kIndicatorRow, kIndicatorCol, cursor_attr_);
    return text_;
  }

  void place_cursor() const {
    const int top = inserting_ ? 6 : normal_top_;
    console::SETCURSOR(row_, display_col(), 1, top, 7);
  }

 private:
  int index() const { return pos_ - start_; }
  bool at_end() const { return pos_ >= end_; }
  // Past the last character the cursor is shown on the last one.
  int display_col() const { return at_end() ? std::max(start_, end_ - 1) : pos_; }
  void draw_at_cursor(int attr) const {
    if (!at_end())
      console::SCRWRITE(text_.substr(static_cast<std::size_t>(index()), 1), row_, pos_, attr);
  }
  void redraw() const { console::SCRWRITE(text_, row_, start_, text_attr_); }

  // Leading blanks and "$" signs are where typing does not begin.
  int first_editable() const {
    const int n = static_cast<int>(text_.size());
    int i = 0;
    while (i < n - 1 && (text_[i] == ' ' || text_[i] == '$')) ++i;
    if (n > 0 && i == n - 1 && text_[i] == ' ') i = 0;
    return start_ + i;
  }
  // Steps forward over one separator; at most to just past the field.
  void skip_forward() {
    if (!at_end() && is_separator(text_[index()])) ++pos_;
  }

  std::string text_;
  int row_;
  int start_;
  int end_;
  int text_attr_;
  int cursor_attr_;
  int normal_top_;
  int pos_ = 0;
  bool inserting_ = false;
  std::string saved_;
};

void Editor::type(char ch) {
  if (at_end()) {
    BEEP();
    return;
  }
  if (inserting_) {
    text_.insert(static_cast<std::size_t>(index()), 1, ' ');
    text_.pop_back();
    redraw();
  }
  text_[index()] = ch;
  console::SCRWRITE(std::string(1, ch), row_, pos_, text_attr_);
  ++pos_;
  skip_forward();
}

// Blanks the character left of the cursor; nothing shifts.
void Editor::backspace() {
  if (pos_ == start_) {
    BEEP();
    return;
  }
  --pos_;
  text_[index()] = ' ';
  console::SCRWRITE(" ", row_, pos_, text_attr_);
}

// A separator reached going left is stepped over, but never out of the field.
void Editor::left() {
  if (pos_ == start_) {
    BEEP();
    return;
  }
  --pos_;
  if (pos_ > start_ && is_separator(text_[index()])) --pos_;
}

void Editor::right() {
  if (at_end()) {
    BEEP();
    return;
  }
  ++pos_;
  skip_forward();
}

// Insert mode shows its indicator over row 25 and puts back what was there.
void Editor::toggle_insert() {
  if (!inserting_) {
    saved_.clear();
    for (int col = kIndicatorCol; col < kIndicatorCol + 8; ++col)
      saved_.push_back(static_cast<char>(console::SCREENCHAR(kIndicatorRow, col)));
    console::SCRWRITE(kIndicator, kIndicatorRow, kIndicatorCol, text_attr_);
    inserting_ = true;
  } else {
    inserting_ = false;
    console::SCRWRITE(saved_, kIndicatorRow, kIndicatorCol, cursor_attr_);
    saved_.clear();
  }
}

// The rest of the field moves left over the deleted character; a blank enters at the end.
void Editor::delete_char() {
  if (at_end()) return;
  text_.erase(static_cast<std::size_t>(index()), 1);
  text_.push_back(' ');
  redraw();
  skip_forward();
}

// Just after the last character that is neither blank nor NUL, inside the field.
void Editor::end() {
  int last = static_cast<int>(text_.size());
  while (last > 0 && (text_[last - 1] == ' ' || text_[last - 1] == '\0')) --last;
  pos_ = std::min(start_ + last, std::max(start_, end_ - 1));
}

void Editor::clear_to_end() {
  if (at_end()) return;
  std::fill(text_.begin() + index(), text_.end(), ' ');
  redraw();
}

bool ends_edit(const console::KeyEvent& key) {
  return key.ascii == keys::kEnter || key.ascii == keys::kEsc || key.ascii == keys::kTab;
}

}  // namespace

LineEditResult LINEEDIT(state::SharedState& st, std::string_view initial, int row, int col,
                        int text_attr, int cursor_attr) {
  if (row == 0 && col == 0) {
    const console::CursorPos at = console::GETCURSOR();
    row = at.row;
    col = at.col;
  }
  Editor editor(initial, row, col, text_attr, cursor_attr);
  const console::PasteTarget pastes_here;
  for (;;) {
    editor.highlight();
    const console::KeyEvent key = as_key(console::WAITKEY(st.mouse));
    if (key.ascii >= 32 && key.ascii <= 127) {
      editor.type(static_cast<char>(key.ascii));
      editor.place_cursor();
      continue;
    }
    editor.unhighlight();
    if (key.ascii != 0) {
      if (ends_edit(key)) return {editor.finish(), console::key_text(key)};
      if (key.ascii == keys::kBackspace) {
        editor.backspace();
      } else if (key.ascii == keys::kCtrlY) {
        editor.clear_to_end();
      } else {
        BEEP();
      }
    } else {
      switch (key.scan) {
        case keys::kF1:
          if (st.help_viewer != nullptr) st.help_viewer(st.help_file, st.help_topic);
          break;
        case keys::kLeft: editor.left(); break;
        case keys::kRight: editor.right(); break;
        case keys::kIns: editor.toggle_insert(); break;
        case keys::kDel: editor.delete_char(); break;
        case keys::kHome: editor.home(); break;
        case keys::kEnd: editor.end(); break;
        case keys::kCtrlEnd: editor.clear_to_end(); break;
        default: return {editor.finish(), console::key_text(key)};
      }
    }
    editor.place_cursor();
  }
}

}  // namespace toolkit
