// The main menu loop: start-up, dispatch, the error handler and Quit, through the
// scripted terminal over a small data set.

#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/control.h"
#include "base/program_info.h"
#include "console/pc_keys.h"
#include "db/specs.h"
#include "shell/error_handler.h"
#include "shell/jobs.h"
#include "shell/quit.h"
#include "suite/state_file.h"
#include "support/fixtures.h"
#include "support/session.h"
#include "system/shown_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace {

namespace keys = console::keys;
using testing_support::ScriptedSession;

// Runs the test inside a directory of its own, as the program runs in its folder.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

bool screen_shows(const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (ScriptedSession::row(r).find(text) != std::string::npos) return true;
  return false;
}

class MainMenu : public ::testing::Test {
 protected:
  MainMenu() : data(dir.path()), cwd(dir.path()) {
    unsetenv(suite::kStateVariable);
    data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS");
    data.add(state::TEAMS).set("IDNO", "T2").set("NAME", "BEARS");
    data.add(state::ADULTS).set("NAME", "SMITH, ANN");
    for (const char* name : {"ADAMS, TOM", "BAKER, SUE", "COLE, MAX"})
      data.add(state::PLAYER).set("NAME", name);
    data.write();
    testing_support::open_data_set(s, dir.path());
  }

  testing_support::TempDir dir;
  testing_support::DataSet data;
  InDirectory cwd;
  ScriptedSession session;
  console::ScriptedTerminal& term = session.term();
  state::SharedState s;
};

TEST_F(MainMenu, ShowsTheCountsAndTheDataDirectory) {
  term.then([&] {
    EXPECT_EQ(ScriptedSession::text(24, 10, 2), " 0");
    EXPECT_EQ(ScriptedSession::text(24, 20, 2), " 2");
    EXPECT_EQ(ScriptedSession::text(24, 33, 2), " 3");
    EXPECT_EQ(ScriptedSession::text(24, 46, 2), " 1");
    EXPECT_EQ(ScriptedSession::text(24, 59, 20), s.data_dir.substr(0, 20));
    EXPECT_EQ(ScriptedSession::text(2, 4, 7), "Reindex");
    // The rest of the screen is cleared in the configured colours.
    EXPECT_EQ(ScriptedSession::attr(12, 40), 0x17);
  });
  term.type("QQ");
  EXPECT_NE(shell::run(s), "");
}

TEST_F(MainMenu, EscOnTheBarBeepsAndDrawsTheMenuAgain) {
  int bells = 0;
  term.then([&] { bells = term.bells(); });
  term.key(keys::kEsc).then([&] {
    EXPECT_EQ(term.bells(), bells + 2);  // the two-tone beep
    EXPECT_EQ(ScriptedSession::text(2, 4, 7), "Reindex");
    EXPECT_EQ(ScriptedSession::attr(2, 3), 0x60);
  });
  term.type("QQ");
  shell::run(s);
}

TEST_F(MainMenu, AMissingSiblingShowsTheDiskMessageThenTheMenu) {
  term.type("QO").then(
      [&] { EXPECT_TRUE(screen_shows(" PUT DISK WITH `PLOVER' INTO `' & RETRY ")); });
  term.key(keys::kEnter).then([&] { EXPECT_EQ(ScriptedSession::text(24, 2, 8), "Leagues:"); });
  term.type("QQ");
  shell::run(s);
}

TEST_F(MainMenu, QuitSavesTheCountersAndSaysGoodbye) {
  s.counters[state::LEAGUE].nt = 7;  // as a job would have left them
  term.type("QQ");
  const std::string farewell = shell::run(s);
  EXPECT_EQ(farewell, "\n" + std::string(shell::kBackupReminder) + "\n\n");
  EXPECT_EQ(
      testing_support::read_record(dir.path(), state::CHARTER, 1).integer(db::field::kCharterNtLg),
      7);
  EXPECT_EQ(ScriptedSession::text(2, 1, 44), shell::kBackupReminder);
  EXPECT_EQ(ScriptedSession::attr(2, 1), 0x07);
  EXPECT_EQ(ScriptedSession::row(1), std::string(80, ' '));
  for (int c = 1; c <= state::kFileCount; ++c) EXPECT_EQ(s.channels[c].fd, -1);
}

// Each job that wrote made a backup: the farewell counts them, names their folder
// whole and the command that puts one back.
TEST_F(MainMenu, QuitCountsTheBackupsTheRunsJobsMade) {
  term.type("RR").type("RR").type("QQ");
  const std::string farewell = shell::run(s);
  const std::string folder = sys::shown_path(dir.path());
  const std::string sep(1, sys::kSeparator);
  EXPECT_EQ(farewell, "\n" + std::string(shell::kBackupReminder) + "\n   THIS RUN MADE 2 BACKUPS IN " +
                          folder + sep + "BACKUP" + sep + "\n   TO LIST THEM OR PUT ONE BACK: " +
                          base::command_name("kestrel-restore") + " " + folder + "\n\n");
  EXPECT_EQ(ScriptedSession::text(3, 1, 29), "   THIS RUN MADE 2 BACKUPS IN");
}

TEST_F(MainMenu, QuitWithNoFilesOpenSavesNothingAndEndsCleanly) {
  state::SharedState bare;
  bare.data_dir = "NOWHERE\\";
  term.type("QQ");
  const std::string farewell = shell::run(bare);
  EXPECT_NE(farewell.find(shell::kNothingSaved), std::string::npos);
  EXPECT_NE(farewell.find(shell::kBackupReminder), std::string::npos);
}

TEST_F(MainMenu, AnErrorWhileQuittingIsLeftToTheCaller) {
  // The charter can be read but not written: saving the counters fails after the
  // error handler is off, so the run ends with the error instead of the menu.
  sys::close(s.channels[state::CHARTER + 1].fd);
  s.channels[state::CHARTER + 1].fd = sys::open_file(dir.file("CHARTER.DBR"), O_RDONLY | O_CLOEXEC);
  term.type("QQ");
  EXPECT_THROW(shell::run(s), base::RuntimeError);
}

TEST_F(MainMenu, ATerminalThatGoesAwayEndsTheRun) {
  term.type("G");
  EXPECT_THROW(shell::run(s), base::TerminalClosed);
}

TEST_F(MainMenu, ARunTimeErrorNamesTheFileItNeededThenTheMenuComesBack) {
  // The files are there but were never opened, as after a hand-over that failed: the
  // message names the record file the job needed, not the path last built.
  state::SharedState closed;
  closed.data_dir = ".\\";
  closed.counters = s.counters;
  closed.current_path = "C:\\KS\\PLOVER.EXE";
  term.type("GZ").then([] {}).key(keys::kEnter);  // the job's first screen
  term.then([&] {
    EXPECT_TRUE(screen_shows("KESTREL V1.4 - Error: 52 Bad file name or number `.\\PLAYER.DBR' "));
    EXPECT_FALSE(screen_shows("PLOVER"));
  });
  term.key(keys::kEnter).then([&] { EXPECT_EQ(ScriptedSession::text(2, 4, 7), "Reindex"); });
  term.type("QQ");
  shell::run(closed);
}

TEST_F(MainMenu, ALongPathLosesTheStartOfItsFolderNotTheFileName) {
#if defined(_WIN32)
  GTEST_SKIP() << "the test makes a symbolic link, which needs a privilege there";
#endif
  const std::string folder(60, 'P');
  std::filesystem::create_directory_symlink(".", dir.file(folder));
  state::SharedState closed;
  closed.data_dir = ".\\" + folder + "\\";
  closed.counters = s.counters;
  term.type("GZ").then([] {}).key(keys::kEnter);
  term.then([&] {
    // 72 characters: the folder keeps its last characters after "...", the name is whole.
    EXPECT_TRUE(
        screen_shows("KESTREL V1.4 - Error: 52 Bad file name or number `...PPPPPP\\PLAYER.DBR' "));
  });
  term.key(keys::kEnter).type("QQ");
  shell::run(closed);
}

// The record question of a manual global edit takes no clicks; one made there must not
// open a menu once the pass is over.
TEST_F(MainMenu, AClickLeftOverFromAJobChoosesNothing) {
  term.type("GT").then([] {}).key(keys::kEnter);  // past the warning
  term.key(keys::kEnter).ext(keys::kF9);          // CUBS tagged
  term.type("N\r1\rLIONS\rM\r").then([] {});      // name, manual
  term.click(0).type("N").then([&] {
    EXPECT_EQ(ScriptedSession::text(24, 2, 8), "Leagues:");
    EXPECT_FALSE(screen_shows("Reindex All Files"));
  });
  term.type("QQ");
  EXPECT_NE(shell::run(s), "");
}

TEST_F(MainMenu, EveryItemStartsItsJobOnItsFile) {
  const struct {
    int menu;
    int item;
    int file;
    bool select;
  } expected[] = {
      {1, 1, shell::kNoFile, false}, {2, 1, state::PLAYER, false},   {2, 2, state::PLAYER, false},
      {2, 3, state::PLAYER, false},  {2, 4, state::PLAYER, false},   {2, 5, state::PLAYER, false},
      {2, 6, state::PLAYER, true},   {2, 7, state::ADULTS, true},    {2, 8, state::TEAMS, true},
      {2, 9, state::LEAGUE, true},   {2, 10, state::SPONSORS, true}, {3, 1, shell::kNoFile, false},
      {3, 2, shell::kNoFile, false},
  };
  for (const auto& e : expected) {
    const shell::JobEntry* job = shell::find_job(e.menu, e.item);
    ASSERT_NE(job, nullptr) << e.menu << "," << e.item;
    EXPECT_EQ(job->file, e.file) << e.menu << "," << e.item;
    EXPECT_EQ(job->select, e.select) << e.menu << "," << e.item;
  }
  EXPECT_EQ(shell::find_job(shell::kQuitMenu, shell::kQuitItem), nullptr);
  EXPECT_EQ(shell::find_job(2, 11), nullptr);
}

TEST(ErrorHandler, AFileErrorNamesItsFileAndPathErrorsTheCurrentPath) {
  state::SharedState s;
  s.current_path = "C:\\DATA\\PLAYER.DBR";
  const struct {
    base::RuntimeError error;
    std::string text;
  } cases[] = {
      {base::RuntimeError{52},
       "KESTREL V1.4 - Error: 52 Bad file name or number `C:\\DATA\\PLAYER.DBR' "},
      {base::RuntimeError{53}, "KESTREL V1.4 - Error: 53 File not found `C:\\DATA\\PLAYER.DBR' "},
      {base::RuntimeError{76}, "KESTREL V1.4 - Error: 76 Path not found `C:\\DATA\\PLAYER.DBR' "},
      {base::RuntimeError{61}, "KESTREL V1.4 - Error: 61 Disk full"},
      {base::RuntimeError{5}, "KESTREL V1.4 - Error:  5 Illegal function call"},
      // The file the raiser names wins over the path last built.
      {base::RuntimeError{70, "C:\\DATA\\TEAMS.DBR"},
       "KESTREL V1.4 - Error: 70 Permission denied `C:\\DATA\\TEAMS.DBR' "},
      {base::RuntimeError{52, ".\\LEAGUE.DBR"},
       "KESTREL V1.4 - Error: 52 Bad file name or number `.\\LEAGUE.DBR' "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::error_message(s, c.error), c.text);
    EXPECT_EQ(shell::fit_message(s, c.error, 72), c.text);
  }
}

TEST(ErrorHandler, ATooLongMessageLosesTheStartOfTheFolderNotTheFileName) {
  state::SharedState s;
  const base::RuntimeError error{75, "C:\\LEAGUE\\DATA1995\\SPONSORS.DBR"};
  const std::string head = "KESTREL V1.4 - Error: 75 Path/File access error `";
  EXPECT_EQ(shell::fit_message(s, error, 72), head + "...A1995\\SPONSORS.DBR' ");
  EXPECT_EQ(shell::fit_message(s, error, 76), head + "...\\DATA1995\\SPONSORS.DBR' ");
  // No room for the folder at all: the name alone, and only a name too long is cut.
  EXPECT_EQ(shell::fit_message(s, error, 66), head + "SPONSORS.DBR' ");
  EXPECT_EQ(shell::fit_message(s, error, 60), head + "SPONSORS.' ");
  const base::RuntimeError plain{61};
  EXPECT_EQ(shell::fit_message(s, plain, 20), "KESTREL V1.4 - Error");
}

}  // namespace
