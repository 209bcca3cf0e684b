// CHECKSTOP, ASKLINE and ANYKEY: the three prompts through which a job asks the user
// something and through which the user can abandon the job.

#include "toolkit/prompts.h"

#include "base/control.h"
#include "console/cursor.h"
#include "console/key_services.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "toolkit/beep.h"
#include "toolkit/lineedit.h"
#include "toolkit/strip.h"

namespace toolkit {
namespace {

const std::string kEnterKey(1, static_cast<char>(console::keys::kEnter));
const std::string kEscKey(1, static_cast<char>(console::keys::kEsc));

bool wants_out(const console::KeyEvent& key) {
  return key.ascii == console::keys::kEsc || key.right > 0;
}

}  // namespace

// Lets the user break off a pass over the records between two records.
void CHECKSTOP(state::SharedState& s) {
  console::SCRWRITE(" Press `ESC' to STOP Current Process ", 21, 21, s.attr.reverse);
  if (wants_out(console::POLLKEY(s.mouse))) throw base::BackToMenu{};
}

// Reads one typed answer of a job, right after its prompt.
void ASKLINE(state::SharedState& s) { ASKLINE_OR(s, ""); }

bool ASKLINE_OR(state::SharedState& s, std::string_view extra_key) {
  const console::CursorPos at = console::GETCURSOR();
  int col = at.col;
  if (!s.prompt.empty()) {
    console::SCRWRITE(s.prompt, at.row, col, s.attr.normal);
    col += static_cast<int>(s.prompt.size());
  }
  s.ending_key.assign(1, ' ');
  for (;;) {
    LineEditResult edit = LINEEDIT(s, s.initial, at.row, col, s.attr.reverse, s.attr.cursor);
    s.result = std::move(edit.text);
    s.ending_key = std::move(edit.key);
    STRIP(s.result);
    if (s.ending_key == kEnterKey) return false;
    if (s.ending_key == kEscKey) throw base::BackToMenu{};
    if (!extra_key.empty() && s.ending_key == extra_key) return true;
    BEEP();
  }
}

// Reads a typed answer where the job has drawn its own question.
void ASKLINE_NOPROMPT(state::SharedState& s) {
  s.prompt.clear();
  ASKLINE(s);
}

// Stands between two screens of a job.
void ANYKEY(state::SharedState& s) {
  console::PRINTTEXT("", true);
  console::PRINTTAB(20);
  console::PRINTTEXT("Press any KEY to Continue or ESC to Exit");
  if (wants_out(console::WAITKEY(s.mouse))) throw base::BackToMenu{};
}

}  // namespace toolkit
