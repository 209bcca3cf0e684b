// Start-up.

#include "shell/startup.h"

#include <string>

#include "console/cursor.h"
#include "console/mouse.h"
#include "console/printer.h"
#include "db/charter.h"
#include "db/loadspec.h"
#include "db/records.h"
#include "db/specs.h"
#include "help/helpview.h"
#include "shell/config.h"
#include "shell/folder_guard.h"
#include "suite/state_file.h"
#include "toolkit/msgbox.h"

namespace shell {
namespace {

// The message box holds one line of at most this many characters.
constexpr std::size_t kBoxWidth = 72;

void set_start_items(state::SharedState& s) {
  s.cursor_row = 1;
  s.cursor_col = 1;
  s.form_page = 0;
  s.sort_choice = 1;
  s.program_title = "KESTREL V1.4";
  s.one = 1;
  s.index_position = 1;
  s.record_number = 1;
  for (auto& menu : s.menu_texts) menu.fill("");
  s.tagged.assign(state::kTaggedListSize, 0);
  s.help_viewer = help::HELPVIEW;
  console::printer::set_line_width(console::printer::kDefaultLineWidth);
}

// A start of this program on its own: the configuration from KS.INI, then every
// record file opened as a calling program would have handed them over.
void start_alone(state::SharedState& s) {
  s.mouse = console::MOUSEINIT() > 0 ? 1 : 0;
  console::BELL();
  READCONFIG(s);
  guard_data_folder(s);
  s.edit_stamp = db::today_stamp();
  s.help_file = "KESTREL";
  s.help_topic = 1;
  db::OPENCHARTER(s);
  for (int file = state::LEAGUE; file <= state::SPONSORS; ++file) db::LOADSPEC(s, file, s.data_dir);
}

}  // namespace

// Everything the run needs before the main menu is drawn the first time.
void start_up(state::SharedState& s) {
  set_start_items(s);
  const suite::Received received = suite::receive_state(s, db::file_shapes());
  if (received.kind == suite::Received::Kind::Malformed) {
    const std::string message = " HAND-OVER STATE REJECTED: " + received.problem + " ";
    toolkit::MSGBOX(message.substr(0, kBoxWidth), s.monochrome, s.mouse);
  }
  if (received.kind == suite::Received::Kind::Valid) console::MOUSEINIT();
  while (!s.data_dir.empty() && s.data_dir.back() == ' ') s.data_dir.pop_back();
  if (s.data_dir.empty()) {
    start_alone(s);
  } else {
    guard_data_folder(s);
  }
}

}  // namespace shell
