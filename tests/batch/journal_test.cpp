// The player jobs as journalled jobs: the backup undoes them; a full disk stops them.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/fee_schedule.h"
#include "batch/league_age.h"
#include "batch/zero_out.h"
#include "db/backup.h"
#include "db/records.h"
#include "harness.h"
#include "system/shown_path.h"
#include "system/sys_io.h"

namespace {

using batch_test::Ended;
using batch_test::JobHarness;

int log_line_count(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// No new directory can be made: the backup folder cannot be.
class NoNewFolders : public sys::PassThroughFileSystem {
 public:
  using PassThroughFileSystem::PassThroughFileSystem;
  int mkdir(const std::string&, mode_t) override {
    errno = ENOSPC;
    return -1;
  }
};

TEST(ZeroOutJournal, TheBackupRestoresThePlayerFileAsItWas) {
  JobHarness h;
  h.data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("FUND RAISER", 12.5);
  h.data.add(state::PLAYER).set("NAME", "BAKER, AL").set("FUND RAISER", 3.0);
  h.open();
  const std::string before = h.player_bytes();
  h.term().key(' ').then([] {}).key(' ');  // the pass polls for Esc: no key for it
  EXPECT_EQ(h.run(batch::zero_fund_raiser), Ended::Returned);
  ASSERT_NE(h.player_bytes(), before);

  const auto backups = db::list_backups(h.dir.path());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(backups[0].ends_with("_zero-fund-raiser"));
  db::BackupInfo info;
  ASSERT_EQ(db::check_backup(h.dir.path(), backups[0], info), "");
  db::close_record_files(h.st);  // as the restore tool finds them: no program holds them
  ASSERT_EQ(db::restore_backup(h.dir.path(), info), "");
  EXPECT_EQ(h.player_bytes(), before);
  // The backup line and one line per record changed: the two players, not the first
  // record of the file, written as it was.
  EXPECT_EQ(log_line_count(h.dir.file("KESTREL.LOG")), 3);
}

// Zeroing the statistics writes every record slot up to the capacity: the slots past the
// end of the file are new records, logged with the values written, never as changes
// from blanks that were never there.
TEST(ZeroOutJournal, RecordsAppendedToTheFileAreLoggedAsNewWithTheirValues) {
  JobHarness h;
  h.data.max_records(state::PLAYER, 5);
  h.data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("BB", 4);
  h.open();
  h.term().key(' ').then([] {}).key(' ');
  EXPECT_EQ(h.run(batch::zero_statistics), Ended::Returned);
  std::ifstream in(h.dir.file("KESTREL.LOG"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(19));
  ASSERT_EQ(lines.size(), 5u);  // the backup, ADAMS (record 1) and the new records 2 to 4
  EXPECT_EQ(lines[1].substr(0, 46), " | zero-statistics | PLAYER | record 1 | BB: \"");
  for (int r = 2; r <= 4; ++r) {
    const std::string& line = lines[static_cast<std::size_t>(r)];
    EXPECT_EQ(line.find(" | PLAYER | record " + std::to_string(r) + " | new record; BB: \"0\""),
              18u)
        << line;
    EXPECT_EQ(line.find("->"), std::string::npos) << line;
  }
}

TEST(ZeroOutJournal, NoRoomForTheBackupStopsTheJobBeforeItsFirstWrite) {
  JobHarness h;
  h.data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("PAID", 10.0);
  h.open();
  const std::string before = h.player_bytes();
  NoNewFolders fs(sys::real_file_system());
  sys::ScopedFileSystem scope(fs);
  std::string message;
  h.term().key(' ').then([&] { message = h.row(23); }).key(' ');
  EXPECT_EQ(h.run(batch::zero_paid), Ended::Menu);
  EXPECT_NE(message.find("NO BACKUP (DISK FULL): "), std::string::npos) << message;
  EXPECT_NE(message.find(sys::kSeparator + std::string("BACKUP - NOTHING CHANGED")),
            std::string::npos)
      << message;
  EXPECT_EQ(h.player_bytes(), before);
  EXPECT_EQ(h.st.journal, nullptr);
}

// A restore left unfinished in the folder: every player job is refused before it asks
// or writes anything, and says how to go on.
TEST(ZeroOutJournal, NoPlayerJobBeginsWhileARestoreWaits) {
  const struct {
    const char* name;
    void (*job)(state::SharedState&);
  } jobs[] = {
      {"zero statistics", batch::zero_statistics},
      {"zero fund raiser", batch::zero_fund_raiser},
      {"zero paid", batch::zero_paid},
      {"change fees", batch::change_fees},
      {"league ages", batch::recalc_league_ages},
  };
  for (const auto& j : jobs) {
    SCOPED_TRACE(j.name);
    JobHarness h;
    h.data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("PAID", 10.0);
    h.open();
    std::filesystem::create_directory(h.dir.file("BACKUP"));
    testing_support::write_file(h.dir.file("BACKUP/RESTORE.JNL"), "KESTREL RESTORE 1\n");
    const std::string before = h.player_bytes();
    std::string message;
    h.term().then([&] { message = h.row(23); }).key(batch_test::kEnter);
    EXPECT_EQ(h.run(j.job), Ended::Menu);
    EXPECT_NE(
        message.find(" INTERRUPTED RESTORE: LEAVE AND RUN kestrel-restore - NOTHING CHANGED "),
        std::string::npos)
        << message;
    EXPECT_EQ(h.player_bytes(), before);
    EXPECT_TRUE(db::list_backups(h.dir.path()).empty());
    EXPECT_FALSE(std::filesystem::exists(h.dir.file("KESTREL.LOG")));
    EXPECT_EQ(h.st.journal, nullptr);
  }
}

}  // namespace
