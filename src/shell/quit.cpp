// Quit to DOS.

#include "shell/quit.h"

#include "base/program_info.h"
#include "console/cursor.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "db/backup.h"
#include "db/charter.h"
#include "db/records.h"
#include "system/dos_path.h"
#include "system/path_parts.h"
#include "system/shown_path.h"

namespace shell {
namespace {

// A path as one argument of a command line to type.
std::string argument(const std::string& path) {
  if (path.find_first_of(" \t&;()") == std::string::npos) return path;
  return "\"" + path + "\"";
}

// What the farewell says of the backups this run's jobs made; "" when there were none.
std::string backups_told(const state::SharedState& s) {
  if (s.backups_made == 0) return "";
  const std::string folder =
      sys::directory_of(sys::host_path(s.data_dir + std::string(db::kBackupDir)));
  const std::string count = std::to_string(s.backups_made);
  return "   THIS RUN MADE " + count + (s.backups_made == 1 ? " BACKUP" : " BACKUPS") + " IN " +
         sys::shown_folder(folder, db::kBackupDir) + "\n" + "   TO LIST THEM OR PUT ONE BACK: " +
         base::command_name("kestrel-restore") + " " + argument(sys::shown_path(folder)) + "\n";
}

}  // namespace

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
  farewell += std::string(kBackupReminder) + "\n" + backups_told(s) + "\n";

  console::SETTEXTCOLOR(7, 0);
  console::FADECLS(console::MAKEATTR(7, 0));
  console::SETCURSOR(1, 1);
  std::string_view rest = farewell;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    console::PRINTTEXT(rest.substr(0, nl), true);
    rest.remove_prefix(nl + 1);
  }
  // Where the screen stays in view, the user's shell goes on below the farewell.
  console::SETCURSOR({}, {}, 1);
  console::release_terminal(farewell);
  return farewell;
}

}  // namespace shell
