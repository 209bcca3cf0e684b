// The main menu and its loop.

#include "shell/main_menu.h"

#include "base/control.h"
#include "console/cursor.h"
#include "console/mouse.h"
#include "shell/error_handler.h"
#include "shell/jobs.h"
#include "shell/menubar.h"
#include "shell/quit.h"
#include "shell/startup.h"
#include "toolkit/beep.h"

namespace shell {
namespace {

// One entry to the main menu: drawn afresh, one choice taken and acted on. False when
// the choice was to quit.
bool main_menu(state::SharedState& s) {
  int menu = 0;
  int item = 0;
  if (s.fg == 0 && s.bg == 0) {
    s.fg = 7;
    s.bg = 1;
  }
  fill_menu_texts(s);
  // Clicks made on a screen that did not take them (a job's record question) belong to
  // that screen: the menu must not act on them.
  console::MOUSEINIT();
  console::SETTEXTCOLOR(s.fg, s.bg);
  console::CLEARSCREEN();
  MENUBAR(s, s.menu_texts, menu, item, s.data_dir, s.counters[state::PLAYER].nt,
          s.counters[state::ADULTS].nt, s.counters[state::TEAMS].nt, s.counters[state::LEAGUE].nt,
          s.mouse, s.monochrome);
  if (menu == 0) {
    // Esc does not leave the program.
    toolkit::BEEP();
    return true;
  }
  if (menu == kQuitMenu && item == kQuitItem) return false;
  if (const JobEntry* job = find_job(menu, item)) start_job(s, *job);
  return true;
}

}  // namespace

void fill_menu_texts(state::SharedState& s) {
  auto& t = s.menu_texts;
  for (auto& menu : t) menu.fill("");
  t[1][0] = "Reindex";
  t[1][1] = "Reindex All Files";
  t[2] = {"GlobalEdit",
          "Recalc Player League Ages",
          "Change Player FEES due",
          "Zero out Player STATISTICS",
          "Zero out Player FUND RAISER",
          "Zero out Player PAID AMOUNT",
          "Players",
          "Adults",
          "Teams",
          "Leagues",
          "Sponsors"};
  t[3][0] = "Quit";
  t[3][1] = "Main Menu";
  t[3][2] = "Other/Utilities Menu";
  t[3][3] = "Quit to DOS";
}

// The program's one loop: every job, refusal and error comes back here.
std::string run(state::SharedState& s, const std::string& data_folder, FolderSource source) {
  bool started = false;
  for (;;) {
    try {
      if (!started) {
        started = true;
        start_up(s, data_folder, source);
      }
      if (!main_menu(s)) break;
    } catch (const base::BackToMenu&) {
    } catch (const base::RuntimeError& error) {
      report_error(s, error);
    }
  }
  return quit_program(s);
}

}  // namespace shell
