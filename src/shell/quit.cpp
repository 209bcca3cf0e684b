// Quit to DOS.

#include "shell/quit.h"

#include "console/cursor.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "db/charter.h"
#include "db/records.h"

namespace shell {

// Ends the run: what was counted is saved, the user is reminded to back up.
std::string quit_program(state::SharedState& s) {
  std::string farewell = "\n";
  // Without the charter open there is nothing to save the counters into.
  if (s.channels[state::CHARTER + 1].fd >= 0) {
    db::SAVECOUNTERS(s);
  } else {
    farewell += std::string(kNothingSaved) + "\n";
  }
  db::close_record_files(s);
  farewell += std::string(kBackupReminder) + "\n\n";

  console::SETTEXTCOLOR(7, 0);
  console::FADECLS(console::MAKEATTR(7, 0));
  console::SETCURSOR(1, 1);
  std::string_view rest = farewell;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    console::PRINTTEXT(rest.substr(0, nl), true);
    rest.remove_prefix(nl + 1);
  }
  console::present();
  return farewell;
}

}  // namespace shell
