// Start-up.

#include "shell/startup.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/control.h"
#include "base/program_info.h"
#include "console/cursor.h"
#include "console/mouse.h"
#include "db/charter.h"
#include "db/loadspec.h"
#include "db/records.h"
#include "help/helpview.h"
#include "print/printer.h"
#include "shell/config.h"
#include "shell/error_handler.h"
#include "shell/file_shapes.h"
#include "shell/folder_guard.h"
#include "shell/help_location.h"
#include "shell/jobs.h"
#include "suite/state_file.h"
#include "system/dos_path.h"
#include "system/shown_path.h"
#include "system/sys_io.h"
#include "toolkit/msgbox.h"
#include "toolkit/notice.h"

namespace shell {
namespace {

// The message box holds one line of at most this many characters.
constexpr std::size_t kBoxWidth = 72;
constexpr std::size_t kNoticeWidth = 70;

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
  print::set_line_width(print::kDefaultLineWidth);
}

// The explanation, then on the box's last line (where a one-line message stands) what
// happened in a few words.
void show_notice(const state::SharedState& s, const std::vector<std::string>& paragraphs,
                 const std::string& headline) {
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) {
    for (std::string& line : toolkit::wrap_text(paragraph, kNoticeWidth))
      lines.push_back(std::move(line));
  }
  lines.push_back(headline);
  toolkit::NOTICEBOX(lines, s.monochrome, s.mouse);
}

bool is_folder(const std::string& host) {
  struct stat st {};
  return sys::stat(host, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string source_text(FolderSource source) {
  switch (source) {
    case FolderSource::KsIni: return "IN KS.INI";
    case FolderSource::Option: return "GIVEN WITH --data";
    case FolderSource::Environment: return "IN KESTREL_DATA";
  }
  return "";
}

// Where a folder as written was looked for here (whole, in the system's separators),
// when that is not what is written: " (LOOKED FOR AS `/home/league/DATA/')".
std::string looked_for(const std::string& dos_folder) {
  const std::string shown = sys::shown_folder(sys::host_path(dos_folder));
  return shown == dos_folder ? "" : " (LOOKED FOR AS `" + shown + "')";
}

// A data folder that is not there: named as written and as looked for here.
void report_missing_folder(const state::SharedState& s, FolderSource source) {
  const std::string host = sys::host_path(s.data_dir);
  if (is_folder(host)) return;
  show_notice(s,
              {"THE DATA FOLDER `" + s.data_dir + "' " + source_text(source) + " IS NOT THERE" +
                   looked_for(s.data_dir) + ".",
               "TO WORK ON ANOTHER FOLDER, START " + base::command_name("kestrel") +
                   " --data FOLDER, OR START KESTREL INSIDE THE DATA FOLDER WITH A KS.INI WHOSE "
                   "DATA FOLDER IS `.\\'."},
              " DATA FOLDER NOT FOUND ");
}

// No charter, and the utilities program that would make one could not be started.
void report_no_charter(const state::SharedState& s) {
  show_notice(s,
              {"THERE IS NO CHARTER.DBR (OR IT CANNOT BE READ) IN THE DATA FOLDER `" + s.data_dir +
                   "'" + looked_for(s.data_dir) + ".",
               base::command_name("kestrel-sample") + " FOLDER MAKES A DEMO DATA SET; " +
                   base::command_name("kestrel") + " --data FOLDER WORKS ON A DATA FOLDER ELSEWHERE."},
              " NO CHARTER.DBR IN THE DATA FOLDER ");
}

// The five other record files: each one that cannot be opened is reported, the rest
// are opened all the same.
void open_record_files(state::SharedState& s) {
  for (int file = state::LEAGUE; file <= state::SPONSORS; ++file) {
    try {
      db::LOADSPEC(s, file, s.data_dir);
    } catch (const base::RuntimeError& error) {
      report_error(s, error);
    }
  }
}

// A start of this program on its own: the configuration from KS.INI, then every
// record file opened as a calling program would have handed them over.
void start_alone(state::SharedState& s, const std::string& data_folder, FolderSource source) {
  s.mouse = console::MOUSEINIT() > 0 ? 1 : 0;
  console::BELL();
  const std::string config_problem = READCONFIG(s);
  if (!config_problem.empty()) {
    show_notice(s,
                {"KS.INI IS THERE BUT CANNOT BE READ: " + config_problem + ".",
                 "KESTREL GOES ON AS WITHOUT KS.INI: COLOURS WHITE ON BLUE, THE DATA IN THE "
                 "STARTING FOLDER."},
                " KS.INI CANNOT BE READ ");
  }
  if (!data_folder.empty()) {
    s.data_dir = data_dir_text(data_folder);
  } else {
    source = FolderSource::KsIni;
  }
  guard_data_folder(s);
  report_missing_folder(s, source);
  s.edit_stamp = db::today_stamp();
  s.help_file = help_file_name();
  s.help_topic = 1;
  try {
    open_charter(s);
  } catch (const base::BackToMenu&) {
    if (s.channels[state::CHARTER + 1].fd < 0) report_no_charter(s);
    throw;
  }
  open_record_files(s);
}

}  // namespace

void open_charter(state::SharedState& s) {
  if (db::OPENCHARTER(s)) return;
  console::SETTEXTCOLOR(s.fg, s.bg);
  db::close_record_files(s);
  s.request_code = 2;
  hand_to_utilities(s);
}

std::string data_dir_text(const std::string& folder) {
  std::error_code ignored;
  std::string path = std::filesystem::absolute(folder, ignored).lexically_normal().string();
  if (path.empty()) path = folder;
  // The system may end the folder with its own separator: one "\\" ends it.
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path + "\\";
}

// Everything the run needs before the main menu is drawn the first time.
void start_up(state::SharedState& s, const std::string& data_folder, FolderSource source) {
  set_start_items(s);
  const suite::Received received = suite::receive_state(s, file_shapes());
  if (received.kind == suite::Received::Kind::Malformed) {
    const std::string message = " HAND-OVER STATE REJECTED: " + received.problem + " ";
    toolkit::MSGBOX(message.substr(0, kBoxWidth), s.monochrome, s.mouse);
    // The caller's lock came with the refused state and still holds the folder: the
    // guard keeps it when it is the folder's own lock file, and takes the lock else.
    s.lock_fd = received.handed_lock_fd;
  }
  if (received.kind == suite::Received::Kind::Valid) console::MOUSEINIT();
  while (!s.data_dir.empty() && s.data_dir.back() == ' ') s.data_dir.pop_back();
  if (s.data_dir.empty()) {
    start_alone(s, data_folder, source);
  } else {
    guard_data_folder(s);
  }
}

}  // namespace shell
