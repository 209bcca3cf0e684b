// Restoring a backup through its journal: what is put back, what is refused, and how a
// restore cut short is finished or undone.

#include "db/restore.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/change_log.h"
#include "support/fault_fs.h"
#include "support/fixtures.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// A fixed time given to the backups in place of the clock; SetUp stamps its second backup 60
// seconds later.
constexpr std::time_t kNoon = 1700000000;

// A backup of PLAYER.DBR ("old") and PLAYER.DEL (absent then); since then the job
// changed PLAYER.DBR (executable now) and made PLAYER.DEL; `before` keeps that state.
class Restoring : public ::testing::Test {
 protected:
  // The order matters. The first backup is taken before PLAYER.DEL exists, and it keeps that
  // absence, so putting it back has to remove the file. The second is taken after the changes and
  // is what an undo puts back.
  void SetUp() override {
    write_file(dir.file("PLAYER.DBR"), "old");
    write_file(dir.file("PLAYER.DBI"), "old index");
    backup = db::make_backup(dir.path(), "zero-paid", {"PLAYER.DBR", "PLAYER.DBI", "PLAYER.DEL"},
                             kNoon);
    ASSERT_EQ(backup.error, 0);
    write_file(dir.file("PLAYER.DBR"), "new");
    write_file(dir.file("PLAYER.DBI"), "new index");
    write_file(dir.file("PLAYER.DEL"), "made by the job");
    // Gives the restore an execute bit to drop: the file put back must not take it over from the
    // one it replaces.
    std::filesystem::permissions(dir.file("PLAYER.DBR"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    before = db::make_backup(dir.path(), "before-restore",
                             {"PLAYER.DBR", "PLAYER.DBI", "PLAYER.DEL"}, kNoon + 60);
    ASSERT_EQ(before.error, 0);
  }

  // Checks the three files together. A half-done restore, with only PLAYER.DBR back, fails both
  // this check and expect_as_before().
  void expect_backup_back() const {
    EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), "old");
    EXPECT_EQ(read_file(dir.file("PLAYER.DBI")), "old index");
    EXPECT_FALSE(std::filesystem::exists(dir.file("PLAYER.DEL")));
  }

  void expect_as_before() const {
    EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), "new");
    EXPECT_EQ(read_file(dir.file("PLAYER.DBI")), "new index");
    EXPECT_EQ(read_file(dir.file("PLAYER.DEL")), "made by the job");
  }

  // A restore that fails at its second replacement (the first file is back, the
  // others not), as a kill there would leave it. The first rename puts the journal
  // in place.
  void interrupt() {
    // The renames come in the order journal, PLAYER.DBR, PLAYER.DBI, so failing the third leaves
    // the journal and one restored file. The faulty file system is in force only until this method
    // returns; the recovery that a test then starts works on the real one.
    testing_support::FaultFileSystem fs;
    fs.arm({testing_support::FsCall::Rename, 3, EIO, true});
    sys::ScopedFileSystem installed(fs);
    // An empty string means success; other text is the problem found.
    ASSERT_NE(db::restore_with_journal(dir.path(), backup.info, before.info.folder), "");
  }

  std::string log() const { return read_file(dir.file("KESTREL.LOG")); }

  TempDir dir;
  db::BackupResult backup;
  db::BackupResult before;
};

TEST_F(Restoring, PutsTheBackupBackWithoutExecutableBitsAndLogsEachFile) {
  ASSERT_EQ(db::restore_with_journal(dir.path(), backup.info, before.info.folder), "");
  expect_backup_back();
  struct stat st {};
  ASSERT_EQ(stat(dir.file("PLAYER.DBR").c_str(), &st), 0);
  // 0111 covers the execute bits of owner, group and others; SetUp had set the owner's.
  EXPECT_EQ(st.st_mode & 0111, 0u);
  EXPECT_FALSE(db::restore_interrupted(dir.path()));
  const std::string text = log();
  // PLAYER.DEL is one of the 3 files counted, although putting the backup back means removing it.
  EXPECT_NE(text.find(" | restore | backup BACKUP/" + backup.info.folder +
                      " put back (3 files); the files as they were are in BACKUP/" +
                      before.info.folder + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" | restore | PLAYER.DBR | restored\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" | restore | PLAYER.DEL | removed (not in the backup)\n"), std::string::npos)
      << text;
  // A finished restore takes its journal away, so the recovery finds nothing to do.
  EXPECT_EQ(db::finish_interrupted_restore(dir.path()).kind, db::Recovery::Kind::None);
}

TEST_F(Restoring, ACutShortRestoreIsFoundAndFinishedFromItsBackup) {
  interrupt();
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), "old");  // half done
  EXPECT_EQ(read_file(dir.file("PLAYER.DBI")), "new index");
  ASSERT_TRUE(db::restore_interrupted(dir.path()));
  // The call is given only the directory; which backup to put back comes from the journal.
  const db::Recovery r = db::finish_interrupted_restore(dir.path());
  EXPECT_EQ(r.kind, db::Recovery::Kind::Finished) << r.problem;
  EXPECT_EQ(r.backup, backup.info.folder);
  expect_backup_back();
  EXPECT_FALSE(db::restore_interrupted(dir.path()));
  EXPECT_NE(log().find(" | restore | interrupted restore of BACKUP/" + backup.info.folder +
                       " finished\n"),
            std::string::npos)
      << log();
  EXPECT_NE(db::recovery_text(r).find("was finished"), std::string::npos);
}

TEST_F(Restoring, ACutShortRestoreWhoseBackupIsNowDamagedIsUndone) {
  interrupt();
  // The damaged text has 9 characters, as the sound one has, so comparing sizes alone would not
  // find it.
  write_file(dir.file("BACKUP/" + backup.info.folder + "/PLAYER.DBI"), "old indeX");
  const db::Recovery r = db::finish_interrupted_restore(dir.path());
  EXPECT_EQ(r.kind, db::Recovery::Kind::RolledBack) << r.problem;
  // The undo succeeds, yet the result still carries the reason why the restore could not be
  // finished.
  EXPECT_NE(r.problem.find("PLAYER.DBI is damaged"), std::string::npos) << r.problem;
  // PLAYER.DBR had already been put back to "old", so the undo has to return it to "new" from the
  // second backup.
  expect_as_before();
  EXPECT_FALSE(db::restore_interrupted(dir.path()));
  EXPECT_NE(log().find("undone"), std::string::npos) << log();
}

TEST_F(Restoring, WhenNeitherBackupChecksTheJournalStaysForTheNextTry) {
  interrupt();
  // Both copies of PLAYER.DBI are changed without a change of length, so neither finishing nor
  // undoing has a sound source.
  write_file(dir.file("BACKUP/" + backup.info.folder + "/PLAYER.DBI"), "old indeX");
  write_file(dir.file("BACKUP/" + before.info.folder + "/PLAYER.DBI"), "new indeX");
  const db::Recovery r = db::finish_interrupted_restore(dir.path());
  EXPECT_EQ(r.kind, db::Recovery::Kind::Failed);
  // The journal is the only sign that the files are a mixture of two states, so it must outlive a
  // failed recovery.
  EXPECT_TRUE(db::restore_interrupted(dir.path()));
  // PLAYER.DBR itself is sound in both backups. That it stays as it was shows that a backup is
  // checked as a whole before its first file is written.
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), "old");  // nothing more was touched
  EXPECT_EQ(read_file(dir.file("PLAYER.DBI")), "new index");
}

// A journal that is a link is not read through, and its target is kept.
TEST_F(Restoring, AJournalThatIsALinkIsReportedAndNotFollowed) {
#if defined(_WIN32)
  GTEST_SKIP() << "the test makes a symbolic link, which needs a privilege there";
#endif
  TempDir outside;
  // The text is a complete journal that names two good backups, so the refusal below comes from
  // the link and not from the contents.
  write_file(outside.file("journal"), "KESTREL RESTORE 1\nbackup " + backup.info.folder +
                                          "\nbefore " + before.info.folder + "\nend\n");
  std::filesystem::create_symlink(outside.file("journal"), dir.file("BACKUP/RESTORE.JNL"));
  // A link in the journal's place still counts as an interrupted restore, so it gets reported and
  // not passed over.
  ASSERT_TRUE(db::restore_interrupted(dir.path()));
  const db::Recovery r = db::finish_interrupted_restore(dir.path());
  EXPECT_EQ(r.kind, db::Recovery::Kind::Failed);
  // Had the journal been followed, the first backup would have been put back and this would fail.
  expect_as_before();
  EXPECT_TRUE(std::filesystem::exists(outside.file("journal")));
}

// A journal, its copy in the making or the change log with another name (a hard link
// to a file elsewhere) is never written through nor read as the journal.
TEST_F(Restoring, AJournalOrLogWithAnotherNameIsNotWrittenThrough) {
  TempDir outside;
  const std::string kept = "KESTREL RESTORE 1\nbackup " + backup.info.folder + "\nbefore " +
                           before.info.folder + "\nend\n";
  write_file(outside.file("journal"), kept);
  write_file(outside.file("copy"), "someone's file");
  write_file(outside.file("log"), "someone's log\n");
  // A hard link looks like an ordinary file; what gives it away is its count of names, 2 here.
  std::filesystem::create_hard_link(outside.file("journal"), dir.file("BACKUP/RESTORE.JNL"));
  const db::Recovery r = db::finish_interrupted_restore(dir.path());
  EXPECT_EQ(r.kind, db::Recovery::Kind::Failed);
  expect_as_before();

  // Removes only the name in BACKUP; the file outside stays and is compared at the end. With the
  // name free, a new restore can start and meets the other two links.
  std::filesystem::remove(dir.file("BACKUP/RESTORE.JNL"));
  std::filesystem::create_hard_link(outside.file("copy"), dir.file("BACKUP/RESTORE.JNL.new"));
  std::filesystem::create_hard_link(outside.file("log"), dir.file("KESTREL.LOG"));
  // The restore still succeeds: neither the name taken for the journal's copy nor the log that
  // cannot be appended to stops it.
  EXPECT_EQ(db::restore_with_journal(dir.path(), backup.info, before.info.folder), "");
  expect_backup_back();
  EXPECT_EQ(read_file(outside.file("journal")), kept);
  EXPECT_EQ(read_file(outside.file("copy")), "someone's file");
  EXPECT_EQ(read_file(outside.file("log")), "someone's log\n");
}

TEST(ChangeLogLinks, ALogWithAnotherNameIsRefused) {
  TempDir dir;
  TempDir outside;
  write_file(outside.file("other"), "someone's\n");
  std::filesystem::create_hard_link(outside.file("other"), dir.file("KESTREL.LOG"));
  db::ChangeLog log(dir.file("KESTREL.LOG"));
  // The refusal comes back as an errno value, EMLINK, and the line is not written.
  EXPECT_EQ(log.append("a line"), EMLINK);
  EXPECT_EQ(read_file(outside.file("other")), "someone's\n");
}

// Upper and lower case are the same, and the whole name must fit: a known stem with a known
// ending. GAMES.DBR fails by its stem, PLAYER.EXE by its ending, and PLAYER.DBR.new-1 by what
// follows the ending.
TEST(RestoreNames, OnlyTheSuitesDataFilesMayBePutBack) {
  const struct {
    const char* name;
    bool data;
  } cases[] = {
      {"CHARTER.DBR", true},  {"sponsors.del", true},      {"Teams.Dbi", true},
      {"ADULTS.DBR", true},   {"KS.INI", false},           {"KESTREL.LOG", false},
      {"KESTREL.LCK", false}, {"PLAYER.DBR.new-1", false}, {"GAMES.DBR", false},
      {"PLAYER", false},      {"XPLAYER.DBR", false},      {"PLAYER.EXE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(db::is_suite_data_file(c.name), c.data) << c.name;
}

TEST(RestoreNames, AManifestNamingAnotherFileIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  write_file(dir.file("TEAMS.DBR"), "old teams");
  // make_backup accepts KS.INI, which does not exist yet, so the refusal has to come from the
  // restoring side. Putting this backup back in full would remove the KS.INI written below.
  db::BackupResult made = db::make_backup(dir.path(), "crafted", {"TEAMS.DBR", "KS.INI"}, kNoon);
  ASSERT_EQ(made.error, 0);
  write_file(dir.file("TEAMS.DBR"), "new teams");
  write_file(dir.file("KS.INI"), "settings");
  // restorable() gives the reason as text, with the name of the file that is not allowed.
  EXPECT_NE(db::restorable(made.info).find("KS.INI"), std::string::npos);
  EXPECT_NE(db::restore_with_journal(dir.path(), made.info, made.info.folder), "");
  EXPECT_EQ(read_file(dir.file("KS.INI")), "settings");
  // TEAMS.DBR alone could be put back, but one wrong name refuses the whole backup. No journal and
  // no log line is left either, so the check comes before the first write.
  EXPECT_EQ(read_file(dir.file("TEAMS.DBR")), "new teams");
  EXPECT_FALSE(db::restore_interrupted(dir.path()));
  EXPECT_FALSE(std::filesystem::exists(dir.file("KESTREL.LOG")));
}

}  // namespace
