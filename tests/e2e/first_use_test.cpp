// The real program in a pty as a new user meets it: the data folder named on the
// command line or in the environment, the boxes that say what is missing, a lost index
// rebuilt, the field list without a printer, and --help / --version.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_screen.h"
#include "state/shared_state.h"
#include "suite/state_file.h"
#include "support/file_check.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A small data set in `dir`: a team, two players and a deleted one.
void make_data(const std::string& dir) {
  testing_support::DataSet data(dir);
  data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS");
  data.add(state::PLAYER).set("NAME", "BAKER, SUE").set("STATUS", "A");
  data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("STATUS", "A");
  data.write();
}

void write_ks_ini(const std::string& dir, const std::string& data_dir) {
  testing_support::write_file(dir + "/KS.INI",
                              testing_support::ks_ini_bytes({data_dir, "", {}, 0, 0, 0}));
}

// The program started on its own in `cwd`, with no printer to be found.
e2e::PtyScreen::Options start_in(const std::string& cwd, std::vector<std::string> args = {},
                                 std::vector<std::pair<std::string, std::string>> env = {}) {
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.cwd = cwd;
  options.env = {{suite::kStateVariable, ""},
                 {"KESTREL_DATA", ""},
                 {"LPDEST", "kestrel-no-printer"},
                 {"CUPS_SERVER", "/nonexistent/cups.sock"}};
  options.env.insert(options.env.end(), env.begin(), env.end());
  return options;
}

// The main menu waiting for a choice: the bar, the status line and nothing between.
bool menu_shows(const e2e::PtyScreen& pty, const std::string& status) {
  for (int row = 4; row <= 22; ++row) {
    if (pty.row_text(row) != std::string(80, ' ')) return false;
  }
  return pty.row_text(2).find("  Reindex  GlobalEdit  Quit") != std::string::npos &&
         pty.row_text(24).find(status) != std::string::npos;
}

void quit(e2e::PtyScreen& pty) {
  pty.send("QQ");
  ASSERT_TRUE(pty.wait_for_text("REMEMBER TO BACKUP YOUR DATA FILES OFTEN!")) << pty.dump();
  EXPECT_EQ(pty.wait_for_exit(), 0);
}

TEST(FirstUse, TheDataFolderIsReachedWithTheOptionOrTheEnvironment) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool environment;
  } cases[] = {{"--data DIR", {"--data", ""}, false},
               {"--data=DIR", {"--data="}, false},
               {"KESTREL_DATA", {}, true},
               {"a word a calling program passes", {"PLAYER"}, true}};
  for (const Case& c : cases) {
    TempDir dir;
    // A long folder name, far more than KS.INI's 20 bytes hold.
    const std::string data = dir.file("league-data-of-the-volunteers-of-the-season");
    fs::create_directory(data);
    make_data(data);
    write_ks_ini(dir.path(),
                 "C:\\LEAGUE\\");  // still read, for the colours; its folder is not used
    std::vector<std::string> args = c.args;
    if (args.size() == 2) args[1] = data;
    if (args.size() == 1 && args[0] == "--data=") args[0] += data;
    std::vector<std::pair<std::string, std::string>> env;
    if (c.environment) env.push_back({"KESTREL_DATA", data});
    e2e::PtyScreen pty(start_in(dir.path(), args, env));
    ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 2"); })) << c.what << "\n"
                                                                               << pty.dump();
    EXPECT_NE(pty.row_text(24).find("Teams: 1"), std::string::npos) << c.what;
    quit(pty);
  }
}

TEST(FirstUse, ALongDataFolderIsHandedToTheMainProgramWhole) {
  TempDir dir;
  const std::string data = dir.file(std::string(100, 'a') + "/" + std::string(100, 'b') + "/" +
                                    std::string(100, 'c'));
  fs::create_directories(data);
  make_data(data);
  fs::copy_file(STANDIN_PROGRAM, dir.file("HARRIER.EXE"));
  e2e::PtyScreen pty(start_in(dir.path(), {"--data", data}, {{"TMPDIR", dir.path()}}));
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 2"); })) << pty.dump();
  pty.send("QM");
  EXPECT_EQ(pty.wait_for_exit(), 0) << pty.dump();
  const std::string got = testing_support::read_file(dir.file("RECEIVED.TXT"));
  EXPECT_EQ(got.substr(0, got.find('\n')), "valid") << got;
  EXPECT_NE(got.find("SUITE-STATE 3\n"), std::string::npos) << got;
  EXPECT_NE(got.find("data_dir \"" + data + "\\x5C\"\n"), std::string::npos) << got;
}

TEST(FirstUse, AFolderGivenWithTheOptionThatIsNotThereIsNamed) {
  TempDir dir;
  e2e::PtyScreen pty(start_in(dir.path(), {"--data", "/nonexistent/league"}));
  ASSERT_TRUE(pty.wait_for_text("DATA FOLDER NOT FOUND")) << pty.dump();
  EXPECT_NE(pty.dump().find("`/nonexistent/league\\' GIVEN WITH --data IS NOT THERE"),
            std::string::npos)
      << pty.dump();
}

TEST(FirstUse, AKsIniNamingADosDriveShowsTheFolderAsWrittenAndAsLookedFor) {
  TempDir dir;
  make_data(dir.path());
  write_ks_ini(dir.path(), "C:\\LEAGUE\\");
  e2e::PtyScreen pty(start_in(dir.path()));
  ASSERT_TRUE(pty.wait_for_text("DATA FOLDER NOT FOUND")) << pty.dump();
  const std::string screen = pty.dump();
  EXPECT_NE(screen.find("`C:\\LEAGUE\\' IN KS.INI IS NOT THERE"), std::string::npos) << screen;
  EXPECT_NE(screen.find("`/LEAGUE/'"), std::string::npos) << screen;
  EXPECT_NE(screen.find("--data"), std::string::npos) << screen;
  // Then as before: no charter there, no utilities program, and what to do about it.
  pty.send("\r");
  ASSERT_TRUE(pty.wait_for_text("PUT DISK WITH `PLOVER'")) << pty.dump();
  pty.send("\r");
  ASSERT_TRUE(pty.wait_for_text("NO CHARTER.DBR IN THE DATA FOLDER")) << pty.dump();
  pty.send("\r");
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 0"); })) << pty.dump();
  quit(pty);
}

TEST(FirstUse, AnEmptyFolderShowsTheBoxNamingTheCharterAndTheSampleMaker) {
  TempDir dir;
  e2e::PtyScreen pty(start_in(dir.path()));
  ASSERT_TRUE(pty.wait_for_text("PUT DISK WITH `PLOVER'")) << pty.dump();
  pty.send("\r");
  ASSERT_TRUE(pty.wait_for_text("NO CHARTER.DBR IN THE DATA FOLDER")) << pty.dump();
  const std::string screen = pty.dump();
  EXPECT_NE(screen.find("THERE IS NO CHARTER.DBR"), std::string::npos) << screen;
  EXPECT_NE(screen.find("kestrel-sample"), std::string::npos) << screen;
  pty.send("\r");
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 0"); })) << pty.dump();
  // A job then names the file it needed.
  pty.send("GZ");
  ASSERT_TRUE(pty.wait_for_text("ProBas ERROR no  2")) << pty.dump();
  EXPECT_NE(pty.dump().find("PLAYER.DBI IS NOT IN THE DATA FOLDER"), std::string::npos)
      << pty.dump();
  pty.send("\r");
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 0"); })) << pty.dump();
  quit(pty);
  // Nothing was made in the folder but the lock that the run held.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"KESTREL.LCK"});
}

TEST(FirstUse, AKsIniThatCannotBeReadIsReportedAndTheStartGoesOn) {
  TempDir dir;
  make_data(dir.path());
  fs::create_directory(dir.file("KS.INI"));
  e2e::PtyScreen pty(start_in(dir.path()));
  ASSERT_TRUE(pty.wait_for_text("KS.INI CANNOT BE READ")) << pty.dump();
  EXPECT_NE(pty.dump().find("not a plain file"), std::string::npos) << pty.dump();
  pty.send("\r");
  // As without KS.INI: the starting folder, which holds the data here.
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 2"); })) << pty.dump();
  quit(pty);
}

TEST(FirstUse, ARecordFileThatCannotBeOpenedIsReportedAndTheRestAreOpened) {
  TempDir dir;
  make_data(dir.path());
  write_ks_ini(dir.path(), ".\\");
  fs::remove(dir.file("LEAGUE.DBR"));
  fs::create_directory(dir.file("LEAGUE.DBR"));
  e2e::PtyScreen pty(start_in(dir.path()));
  ASSERT_TRUE(pty.wait_for_text("LEAGUE.DBR")) << pty.dump();
  pty.send("\r");
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 2"); })) << pty.dump();
  // The files after LEAGUE are open: a player job runs to its first question.
  pty.send("GZ");
  ASSERT_TRUE(pty.wait_for_text("ZERO out all player's STATISTICAL data")) << pty.dump();
  pty.send(e2e::keys::kEsc);  // a lone Esc: wait for it to leave the job before typing on
  ASSERT_TRUE(pty.wait_until([&] { return pty.dump().find("STATISTICAL") == std::string::npos; }))
      << pty.dump();
  quit(pty);
}

// Reindex All Files from the main menu, in a folder whose KS.INI names it.
void reindex_in(const std::string& dir) {
  e2e::PtyScreen pty(start_in(dir));
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 2"); })) << pty.dump();
  pty.send("RR");
  // The job is over when the log has its last file's line.
  const std::string log = dir + "/KESTREL.LOG";
  ASSERT_TRUE(pty.wait_until([&] {
    return fs::exists(log) &&
           testing_support::read_file(log).find("reindexed SPONSORS") != std::string::npos;
  })) << pty.dump();
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 2"); })) << pty.dump();
  quit(pty);
}

// The index bytes that mean something: the live entries (the rest is left over).
std::string live_entries(const std::string& index, int live) { return index.substr(0, live * 52); }

TEST(FirstUse, ALostOrCutPlayerIndexIsRebuiltAsAReindexOfTheIntactFilesBuildsIt) {
  TempDir intact;
  make_data(intact.path());
  write_ks_ini(intact.path(), ".\\");
  reindex_in(intact.path());
  const std::string expected = testing_support::read_file(intact.file("PLAYER.DBI"));

  for (const char* damage : {"deleted", "cut"}) {
    TempDir dir;
    make_data(dir.path());
    write_ks_ini(dir.path(), ".\\");
    const std::string whole = testing_support::read_file(dir.file("PLAYER.DBI"));
    if (std::string(damage) == "deleted") {
      fs::remove(dir.file("PLAYER.DBI"));
    } else {
      testing_support::write_file(dir.file("PLAYER.DBI"), whole.substr(0, 100));
    }
    reindex_in(dir.path());
    const std::string rebuilt = testing_support::read_file(dir.file("PLAYER.DBI"));
    EXPECT_EQ(rebuilt.size(), expected.size()) << damage;
    EXPECT_EQ(live_entries(rebuilt, 2), live_entries(expected, 2)) << damage;
    EXPECT_EQ(rebuilt.substr(2 * 52), std::string(rebuilt.size() - 2 * 52, ' ')) << damage;
    EXPECT_EQ(testing_support::read_file(dir.file("PLAYER.DEL")),
              testing_support::read_file(intact.file("PLAYER.DEL")))
        << damage;
    const std::string log = testing_support::read_file(dir.file("KESTREL.LOG"));
    EXPECT_NE(log.find("rebuilt PLAYER.DBI ("), std::string::npos) << log;
  }
}

TEST(FirstUse, WithoutAPrinterTheFieldListIsShownOnTheScreen) {
  TempDir dir;
  make_data(dir.path());
  write_ks_ini(dir.path(), ".\\");
  e2e::PtyScreen pty(start_in(dir.path()));
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 2"); })) << pty.dump();
  pty.send("GT");
  ASSERT_TRUE(pty.wait_for_text("W A R N I N G")) << pty.dump();
  pty.send("\r");
  ASSERT_TRUE(pty.wait_for_text("IDNO:LEAGUE")) << pty.dump();
  pty.send("\r");
  pty.send("\x1b[20~");  // F9
  ASSERT_TRUE(pty.wait_for_text("Print List of FIELD'S to Printer?")) << pty.dump();
  pty.send("\r");
  ASSERT_TRUE(pty.wait_for_text("PRINTER NOT READY - PLEASE CORRECT!")) << pty.dump();
  pty.send(e2e::keys::kEsc);  // gives the printout up
  ASSERT_TRUE(pty.wait_for_text("FIELDS AVAILABLE AND THEIR LENGTHS FOR `TEAMS'")) << pty.dump();
  EXPECT_NE(pty.dump().find("15 = "), std::string::npos) << pty.dump();  // TEAMS: fields 0..15
  pty.send(e2e::keys::kEsc);
  ASSERT_TRUE(pty.wait_for_text("Which FIELD to GLOBAL CHANGE")) << pty.dump();
  EXPECT_NE(pty.row_text(25).find("F2: the list of the fields"), std::string::npos) << pty.dump();
  pty.send("\x1bOQ");  // F2
  ASSERT_TRUE(pty.wait_for_text("FIELDS AVAILABLE AND THEIR LENGTHS FOR `TEAMS'")) << pty.dump();
  pty.send(e2e::keys::kEsc);
  ASSERT_TRUE(pty.wait_until([&] {
    return pty.dump().find("FIELDS AVAILABLE") == std::string::npos;
  })) << pty.dump();
  pty.send(e2e::keys::kEsc);  // leaves the job
  ASSERT_TRUE(pty.wait_until([&] { return menu_shows(pty, "Players: 2"); })) << pty.dump();
  quit(pty);
}

TEST(FirstUse, HelpAndVersionTouchNoDataFileAndAnUnknownOptionIsRefused) {
  TempDir dir;
  make_data(dir.path());
  write_ks_ini(dir.path(), ".\\");
  const testing_support::Snapshot before = testing_support::snapshot(dir.path());
  struct Case {
    std::string arg;
    std::string shown;
    int status;
  } cases[] = {{"--help", "usage: kestrel [--data DIR]", 0},
               {"--version", "kestrel 1.4", 0},
               {"--bogus", "unknown option `--bogus'", 2}};
  for (const Case& c : cases) {
    e2e::PtyScreen pty(start_in(dir.path(), {c.arg}));
    EXPECT_EQ(pty.wait_for_exit(), c.status) << c.arg;
    EXPECT_NE(pty.output().find(c.shown), std::string::npos) << c.arg << "\n" << pty.output();
    EXPECT_EQ(pty.output().find("\x1b["), std::string::npos) << c.arg;  // no full screen
  }
  EXPECT_EQ(testing_support::snapshot(dir.path()), before);
}

}  // namespace
