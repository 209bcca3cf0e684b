// The global edit as a journalled job: a backup that undoes it, and its log lines.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "db/backup.h"
#include "db/index.h"
#include "db/records.h"
#include "globaledit/global_edit.h"
#include "support/fixtures.h"
#include "support/run_job.h"
#include "support/session.h"
#include "system/files.h"
#include "system/sys_io.h"

namespace {

namespace keys = console::keys;
using testing_support::Ending;
using testing_support::read_file;

// Plays the global edit from scripted keys over a small data set in a temporary directory, then
// checks what it left on disk: the backup, the record file and the log. A test fills `data`, calls
// open() to write and open it, queues its keys on `term`, and only then calls run(), which plays
// them. The tests share no state, but within one test the files, the session and the log carry
// over from one run() to the next.
class GlobalEditJournal : public ::testing::Test {
 protected:
  void open(int file) {
    data.write();
    testing_support::open_data_set(s, dir.path());
    testing_support::make_current(s, file);
  }
  // Warning, sort order 1 (players), every entry tagged, no field list, field and value.
  void tag_all_and_change(const char* field, const char* value, const char* mode) {
    term.key(keys::kEnter);
    // Only the player file is asked for a sort order here. The test reads s.file, so open() has to
    // come first.
    if (s.file == state::PLAYER) term.type("1");
    term.ext(keys::kAltF10).ext(keys::kF9);
    term.type("N").key(keys::kEnter).type(field).key(keys::kEnter);
    term.type(value).key(keys::kEnter).type(mode).key(keys::kEnter);
  }
  Ending run() {
    Ending e = testing_support::run_job([&] { globaledit::global_edit(s); });
    // Keys left over mean the job ended earlier than the script expected, even if the ending
    // itself matches.
    EXPECT_TRUE(term.drained());
    return e;
  }
  // The log without the time stamps in front.
  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    std::ifstream in(dir.file("KESTREL.LOG"));
    // The first 19 characters are the time stamp, so a line starts at " | ". A shorter line would
    // make substr throw. A log that does not exist gives an empty list.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(19));
    return lines;
  }

  // Members are built in this order: `data` needs the path of `dir`, and `term` refers into
  // `session`.
  testing_support::TempDir dir;
  testing_support::DataSet data{dir.path()};
  state::SharedState s;
  testing_support::ScriptedSession session;
  console::ScriptedTerminal& term = session.term();
};

TEST_F(GlobalEditJournal, AnAutomaticEditLeavesABackupThatUndoesIt) {
  data.add(state::TEAMS).set("IDNO", "0001").set("NAME", "CUBS").set("WON", 1).set("LOST", 1);
  data.add(state::TEAMS).set("IDNO", "0002").set("NAME", "REDS");
  open(state::TEAMS);
  const std::string before = read_file(dir.file("TEAMS.DBR"));
  tag_all_and_change("5", "3", "A");
  ASSERT_EQ(run(), Ending::BackToMenu);
  // Without this check the comparison after the restore would also pass for an edit that changed
  // nothing.
  ASSERT_NE(read_file(dir.file("TEAMS.DBR")), before);

  const std::vector<std::string> backups = db::list_backups(dir.path());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(backups[0].ends_with("_global-edit-TEAMS"));
  db::BackupInfo info;
  // An empty string means success. The call also fills `info`, which restore_backup needs below.
  ASSERT_EQ(db::check_backup(dir.path(), backups[0], info), "");
  ASSERT_EQ(info.files.size(), 1u);
  EXPECT_EQ(info.files[0].name, "TEAMS.DBR");
  db::close_record_files(s);  // as the restore tool finds them: no program holds them
  ASSERT_EQ(db::restore_backup(dir.path(), info), "");
  EXPECT_EQ(read_file(dir.file("TEAMS.DBR")), before);

  const auto lines = log();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " | global-edit-TEAMS | backup BACKUP/" + backups[0] + " of 1 file");
  // GAMES and PCT follow the new WON: 3 won + 1 lost = 4 games, and 3 / 4 = 0.750. The old values
  // are 0 because the test set only WON and LOST.
  EXPECT_EQ(lines[1],
            " | global-edit-TEAMS | TEAMS | record 1 | WON: \"1\" -> \"3\"; "
            "GAMES: \"0\" -> \"4\"; PCT: \"0.000\" -> \"0.750\"");
  // No losses here: 3 + 0 = 3 games, and 3 / 3 = 1.000.
  EXPECT_EQ(lines[2],
            " | global-edit-TEAMS | TEAMS | record 2 | WON: \"0\" -> \"3\"; "
            "GAMES: \"0\" -> \"3\"; PCT: \"0.000\" -> \"1.000\"");
}

TEST_F(GlobalEditJournal, AManualEditLogsTheRecordsAnsweredYesOnly) {
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("DUES", 40.0).set("OWES", 40.0);
  data.add(state::PLAYER).set("NAME", "BAKER, AL").set("DUES", 40.0).set("OWES", 40.0);
  data.add(state::PLAYER).set("NAME", "CLARK, ED").set("DUES", 40.0).set("OWES", 40.0);
  open(state::PLAYER);
  tag_all_and_change("68", "45.5", "M");
  // One answer for each tagged player in list order: ADAMS no, BAKER yes, CLARK no.
  term.type("N").type("Y").type("N");
  ASSERT_EQ(run(), Ending::BackToMenu);
  const auto lines = log();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" | global-edit-PLAYER | backup BACKUP/"), std::string::npos);
  // BAKER is the second player: record 2 on the screens.
  EXPECT_EQ(lines[1],
            " | global-edit-PLAYER | PLAYER | record 2 | DUES: \"$ 40.00\" -> \"$ 45.50\"; "
            "OWES: \"$ 40.00\" -> \"$ 45.50\"");
}

// The second record write of a pass fails on the device.
class SecondRecordWriteFails : public sys::PassThroughFileSystem {
 public:
  using PassThroughFileSystem::PassThroughFileSystem;
  ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
    // Counts each pwrite made through this object, whatever file it goes to, and never starts
    // again. Only the second fails; later ones pass through.
    if (++writes == 2) {
      errno = EIO;
      return -1;
    }
    return inner().pwrite(fd, buf, count, offset);
  }
  int writes = 0;
};

TEST_F(GlobalEditJournal, APassEndedByAnErrorIsLoggedAsCutShortAfterItsLastRecord) {
  data.add(state::TEAMS).set("IDNO", "0001").set("NAME", "CUBS");
  data.add(state::TEAMS).set("IDNO", "0002").set("NAME", "REDS");
  open(state::TEAMS);
  tag_all_and_change("5", "3", "A");
  SecondRecordWriteFails fs(sys::real_file_system());
  Ending ending;
  {
    // The failing file system is installed only while the job runs, so the writes of open() are
    // not counted.
    sys::ScopedFileSystem installed(fs);
    ending = run();
  }
  EXPECT_EQ(ending, Ending::RuntimeError);
  const auto lines = log();
  // The backup, record 1 and the cut-short line. Record 2 has no line of its own because its write
  // failed.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], " | global-edit-TEAMS | job cut short (error " +
                          std::to_string(sys::runtime_error_for_errno(EIO)) +
                          ") after TEAMS record 1");
}

// A manual pass left at the second record's question, the first one changed: the log
// says why the job ended there.
TEST_F(GlobalEditJournal, AManualPassLeftAtAQuestionIsLoggedAsCutShortWithWhy) {
  struct Case {
    const char* name;
    bool close;  // the terminal closed, else Esc typed
    Ending ending;
    const char* why;
  };
  const Case cases[] = {
      {"closed", true, Ending::Closed, "the terminal was closed or the program was told to end"},
      {"esc", false, Ending::BackToMenu, "stopped"},
  };
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("DUES", 40.0);
  data.add(state::PLAYER).set("NAME", "BAKER, AL").set("DUES", 40.0);
  open(state::PLAYER);
  // Both cases use the same files, so in the second ADAMS already has dues of 45.50 and the log
  // still holds the lines of the first. That is why only the end of the log is compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tag_all_and_change("68", "45.5", "M");
    // The close comes once the question waits: a close read ahead ends the run at once.
    term.type("Y").then([] {});
    if (c.close) {
      term.close();
    } else {
      term.key(keys::kEsc);
    }
    EXPECT_EQ(run(), c.ending);
    EXPECT_TRUE(read_file(dir.file("KESTREL.LOG"))
                    .ends_with(std::string(" | global-edit-PLAYER | job cut short (") + c.why +
                               ") after PLAYER record 1\n"))
        << read_file(dir.file("KESTREL.LOG"));
  }
}

// The one tagged record is answered No, so starting a pass and asking its question must not be
// enough to make a backup or a log line.
TEST_F(GlobalEditJournal, AnEditThatWritesNothingMakesNoBackup) {
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  open(state::PLAYER);
  tag_all_and_change("68", "45.5", "M");
  term.type("N");
  ASSERT_EQ(run(), Ending::BackToMenu);
  EXPECT_TRUE(db::list_backups(dir.path()).empty());
  EXPECT_TRUE(log().empty());
}

}  // namespace
