// Backups and the change log's record descriptions, without a job around them.

#include "db/backup.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "db/change_log.h"
#include "db/replace_file.h"
#include "db/specs.h"
#include "support/fixtures.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The time is passed in, so a test can force two backups into the same second or space them by
// adding 3600 for each hour.
constexpr std::time_t kNoon = 1700000000;  // any fixed moment

std::string folder_path(const TempDir& dir, const std::string& folder) {
  return dir.file("BACKUP/" + folder);
}

// 0xCBF43926 is the published CRC-32 result for these nine digits. The second argument is the
// checksum so far, so data taken in pieces must give the same result as in one go.
TEST(Crc32, MatchesTheCommonCheckValue) {
  EXPECT_EQ(db::crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(db::crc32(""), 0u);
  EXPECT_EQ(db::crc32("56789", db::crc32("1234")), 0xCBF43926u);
}

TEST(Backup, CopiesListsAbsentFilesAndRestoresTheExactBytes) {
  TempDir dir;
  // The explicit length keeps the leading zero byte, where a plain C string would end at once, and
  // takes in the literal's closing zero as the ninth byte.
  const std::string old_bytes("\x00\x01 old \xFF", 9);
  write_file(dir.file("TEAMS.DBR"), old_bytes);
  // TEAMS.DEL does not exist yet. That is no error: the backup records it as absent, which the
  // restore below depends on.
  db::BackupResult made = db::make_backup(dir.path(), "global edit/TEAMS",
                                          {"TEAMS.DBR", "TEAMS.DEL"}, kNoon);
  ASSERT_EQ(made.error, 0) << made.where;
  // The job name is made safe for a folder name.
  EXPECT_TRUE(made.info.folder.ends_with("_global-edit-TEAMS")) << made.info.folder;
  EXPECT_EQ(db::list_backups(dir.path()), std::vector<std::string>{made.info.folder});
  EXPECT_EQ(read_file(folder_path(dir, made.info.folder) + "/TEAMS.DBR"), old_bytes);

  db::BackupInfo info;
  // An empty string means the backup is good; otherwise the text says why not. The call fills info
  // from the backup on disk, and the restore then works from that.
  ASSERT_EQ(db::check_backup(dir.path(), made.info.folder, info), "");
  // The original job name survives, although the folder's name had its space and slash replaced.
  EXPECT_EQ(info.job, "global edit/TEAMS");
  ASSERT_EQ(info.files.size(), 2u);
  EXPECT_TRUE(info.files[0].present);
  EXPECT_EQ(info.files[0].size, old_bytes.size());
  EXPECT_FALSE(info.files[1].present);

  write_file(dir.file("TEAMS.DBR"), "changed");
  write_file(dir.file("TEAMS.DEL"), "made later");
  ASSERT_EQ(db::restore_backup(dir.path(), info), "");
  EXPECT_EQ(read_file(dir.file("TEAMS.DBR")), old_bytes);
  // Restoring brings back the earlier state as a whole, so a file that was absent at backup time
  // is deleted again.
  EXPECT_FALSE(std::filesystem::exists(dir.file("TEAMS.DEL")));
}

TEST(Backup, ADataFolderReachedThroughALinkIsBackedUpAsAnyOther) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("real"));
  write_file(dir.file("real/A.DBR"), "a");
  // The relative target is resolved from the folder holding the link, so DATA leads to the real
  // folder beside it.
  std::filesystem::create_directory_symlink("real", dir.file("DATA"));
  db::BackupResult made = db::make_backup(dir.file("DATA"), "job", {"A.DBR"}, kNoon);
  ASSERT_EQ(made.error, 0) << made.where;
  db::BackupInfo info;
  EXPECT_EQ(db::check_backup(dir.file("DATA"), made.info.folder, info), "");
  EXPECT_EQ(db::prune_backups(dir.file("DATA"), db::kBackupsKept).error, 0);
}

TEST(Backup, SameSecondAndJobGetsASecondFolder) {
  TempDir dir;
  write_file(dir.file("A.DBR"), "a");
  db::BackupResult first = db::make_backup(dir.path(), "reindex", {"A.DBR"}, kNoon);
  db::BackupResult second = db::make_backup(dir.path(), "reindex", {"A.DBR"}, kNoon);
  ASSERT_EQ(first.error, 0);
  ASSERT_EQ(second.error, 0);
  // The time and job give the same folder name twice, so the second backup gets a suffix and the
  // first is left as it was.
  EXPECT_EQ(second.info.folder, first.info.folder + "-2");
  EXPECT_EQ(db::list_backups(dir.path()).size(), 2u);
}

TEST(Backup, DamagedOrIncompleteBackupsAreRefused) {
  // damage receives the path of a finished backup's folder and spoils it; why is a fragment that
  // must occur in the refusal, so the rest of the message may change freely.
  struct Case {
    const char* name;
    void (*damage)(const std::string& folder);
    const char* why;
  };
  // The flipped byte keeps the length at 6, so the size cannot reveal it and the contents have to
  // be compared by checksum. The cut copy has 4 bytes and is told apart by its size.
  const Case cases[] = {
      {"a flipped byte", [](const std::string& f) { write_file(f + "/PLAYER.DBR", "PLAYEr"); },
       "the copy of PLAYER.DBR is damaged"},
      {"a cut copy", [](const std::string& f) { write_file(f + "/PLAYER.DBR", "PLAY"); },
       "the copy of PLAYER.DBR has the wrong size"},
      {"a missing copy", [](const std::string& f) { std::filesystem::remove(f + "/PLAYER.DBR"); },
       "the copy of PLAYER.DBR is missing"},
      {"no manifest", [](const std::string& f) { std::filesystem::remove(f + "/MANIFEST"); },
       "the backup is incomplete"},
      {"a manifest cut short",
       [](const std::string& f) {
         std::string m = read_file(f + "/MANIFEST");
         // Drops the closing line and what follows it, as if writing had stopped early.
         write_file(f + "/MANIFEST", m.substr(0, m.find("end ")));
       },
       "the manifest is incomplete"},
      {"a manifest naming a file outside the data directory",
       [](const std::string& f) {
         std::string m = read_file(f + "/MANIFEST");
         // 10 is the length of PLAYER.DBR. Restoring under the new name would write one level
         // above the data folder.
         m.replace(m.find("PLAYER.DBR"), 10, "../x.DBR");
         write_file(f + "/MANIFEST", m);
       },
       "the manifest is damaged"},
      {"a manifest naming a file by a DOS path",
       [](const std::string& f) {
         std::string m = read_file(f + "/MANIFEST");
         // This name has no forward slash, so looking for that character alone would let it
         // through.
         m.replace(m.find("PLAYER.DBR"), 10, "C:..\\x.DBR");
         write_file(f + "/MANIFEST", m);
       },
       "the manifest is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh backup, so no damage carries over to the next.
    TempDir dir;
    write_file(dir.file("PLAYER.DBR"), "PLAYER");
    db::BackupResult made = db::make_backup(dir.path(), "zero-paid", {"PLAYER.DBR"}, kNoon);
    ASSERT_EQ(made.error, 0);
    c.damage(folder_path(dir, made.info.folder));
    db::BackupInfo info;
    std::string why = db::check_backup(dir.path(), made.info.folder, info);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  TempDir dir;
  db::BackupInfo info;
  // A folder name that climbs out of the backup directory must be refused with a reason as well.
  EXPECT_NE(db::check_backup(dir.path(), "../..", info), "");
}

TEST(Backup, PruningKeepsTheNewestAndRemovesLeftovers) {
  TempDir dir;
  write_file(dir.file("A.DBR"), "a");
  std::vector<std::string> made;
  // The expected list below starts at the fourth of these 23, so the count and that offset assume
  // that 20 are kept. Both need changing along with kBackupsKept.
  for (int i = 0; i < 23; ++i) {
    db::BackupResult r = db::make_backup(dir.path(), "job", {"A.DBR"}, kNoon + 3600 * i);
    ASSERT_EQ(r.error, 0);
    made.push_back(r.info.folder);
  }
  // Has the prefix of an unfinished backup but no process number, so there is no running maker to
  // wait for and pruning removes it.
  std::filesystem::create_directory(dir.file("BACKUP/.partial-20000101_000000_job"));
  std::filesystem::create_directory(dir.file("BACKUP/not-a-backup"));
  ASSERT_EQ(db::prune_backups(dir.path(), db::kBackupsKept).error, 0);
  EXPECT_EQ(db::list_backups(dir.path()), std::vector<std::string>(made.begin() + 3, made.end()));
  EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP/.partial-20000101_000000_job")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("BACKUP/not-a-backup")));  // not ours
}

// Season archives are kept whatever their age and do not count among the backups kept;
// a job merely named like one is pruned as any backup.
TEST(Backup, PruningNeverRemovesASeasonArchive) {
  TempDir dir;
  write_file(dir.file("A.DBR"), "a");
  // Made first and so the oldest here: pruning by age alone would remove it before the others.
  const db::BackupResult archive =
      db::make_backup(dir.path(), db::season_archive_job(1996), {"A.DBR"}, kNoon);
  const db::BackupResult look_alike =
      db::make_backup(dir.path(), "season-96-end", {"A.DBR"}, kNoon + 1);
  ASSERT_EQ(archive.error, 0);
  ASSERT_EQ(look_alike.error, 0);
  EXPECT_TRUE(db::is_season_archive(archive.info.folder)) << archive.info.folder;
  EXPECT_FALSE(db::is_season_archive(look_alike.info.folder));
  std::vector<std::string> made;
  // With the look-alike there are kBackupsKept + 3 ordinary backups. The three oldest go: the
  // look-alike and the first two made here. If the archive were counted, one more would be lost.
  for (int i = 1; i <= db::kBackupsKept + 2; ++i) {
    db::BackupResult r = db::make_backup(dir.path(), "job", {"A.DBR"}, kNoon + 3600 * i);
    ASSERT_EQ(r.error, 0);
    made.push_back(r.info.folder);
  }
  ASSERT_EQ(db::prune_backups(dir.path(), db::kBackupsKept).error, 0);
  std::vector<std::string> kept{archive.info.folder};
  kept.insert(kept.end(), made.begin() + 2, made.end());
  EXPECT_EQ(db::list_backups(dir.path()), kept);
}

// A restore journal left in the folder needs the backup it puts back and the one of the
// files as they were, however old; while it cannot be read, it may need any of them.
TEST(Backup, PruningKeepsEveryBackupAnUnfinishedRestoreMayNeed) {
  TempDir dir;
  write_file(dir.file("A.DBR"), "a");
  std::vector<std::string> made;
  for (int i = 0; i < db::kBackupsKept + 3; ++i) {
    db::BackupResult r = db::make_backup(dir.path(), "job", {"A.DBR"}, kNoon + 3600 * i);
    ASSERT_EQ(r.error, 0);
    made.push_back(r.info.folder);
  }
  // Three more were made than are kept, so without a journal the first three would be pruned.
  const std::vector<std::string> newest(made.end() - db::kBackupsKept, made.end());
  // Listed oldest first, as list_backups returns them; made[1] is the one backup that neither the
  // journal nor its age protects.
  std::vector<std::string> named = {made[0], made[2]};
  named.insert(named.end(), newest.begin(), newest.end());
  // The damaged journal lacks its second name and its end line, so what it needs is unknown and
  // nothing may be pruned. Its case must come first, as the second one removes made[1] for good.
  const struct {
    const char* what;
    std::string journal;
    std::vector<std::string> kept;
  } cases[] = {
      {"a damaged journal", "KESTREL RESTORE 1\nbackup " + made[0] + "\n", made},
      {"a journal naming the oldest and the third oldest",
       "KESTREL RESTORE 1\nbackup " + made[0] + "\nbefore " + made[2] + "\nend\n", named},
  };
  for (const auto& c : cases) {  // in turn: the first keeps every backup for the second
    SCOPED_TRACE(c.what);
    write_file(dir.file("BACKUP/RESTORE.JNL"), c.journal);
    // Made anew in each round, because leftovers are cleared even while an unreadable journal
    // protects the finished backups.
    std::filesystem::create_directory(dir.file("BACKUP/.partial-20000101_000000_job"));
    ASSERT_EQ(db::prune_backups(dir.path(), db::kBackupsKept).error, 0);
    EXPECT_EQ(db::list_backups(dir.path()), c.kept);
    EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP/.partial-20000101_000000_job")));
  }
}

// Two copies of the program backing up the same folder in the same second, each
// pruning as it goes: every backup is made, none is damaged, nothing half made stays.
TEST(Backup, TwoCopiesInTheSameSecondNeverSpoilEachOthersBackups) {
  TempDir dir;
  write_file(dir.file("A.DBR"), std::string(5000, 'a'));
  constexpr int kEach = 30;
  pid_t copies[2];
  for (pid_t& pid : copies) {
    pid = fork();
    // The child reports its failures as its exit status: at most 2 * 30 = 60, which fits the 8
    // bits that waitpid passes on. _exit ends it here, so it neither goes on with the rest of the
    // test nor flushes output buffers copied from the parent.
    if (pid == 0) {
      int failed = 0;
      for (int i = 0; i < kEach; ++i) {
        // The moment and job never change, so the two processes compete for the same folder names
        // throughout.
        if (db::make_backup(dir.path(), "job", {"A.DBR"}, kNoon).error != 0) ++failed;
        if (db::prune_backups(dir.path(), db::kBackupsKept).error != 0) ++failed;
      }
      _exit(failed);
    }
  }
  for (pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status of its own, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "failed steps: " << WEXITSTATUS(status);
  }
  const std::vector<std::string> left = db::list_backups(dir.path());
  // Of the 60 backups made, exactly the number to keep is left, since each process ends with a
  // prune after its last backup.
  EXPECT_EQ(left.size(), static_cast<std::size_t>(db::kBackupsKept));
  for (const std::string& folder : left) {
    db::BackupInfo info;
    EXPECT_EQ(db::check_backup(dir.path(), folder, info), "") << folder;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.file("BACKUP"))) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".partial-")) << e.path();
  }
}

// An unfinished folder is removed only by its maker, or once its maker no longer runs;
// a link in its place is never followed.
TEST(Backup, PruningRemovesOnlyTheUnfinishedFoldersNoRunningCopyBuilds) {
  TempDir dir;
  TempDir outside;
  write_file(outside.file("kept"), "not the program's");
  const pid_t running = fork();
  // This child just sleeps, so its process number belongs to a running process while the folders
  // are pruned.
  if (running == 0) {
    pause();
    _exit(0);
  }
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Until it is waited for, an ended child still holds its process number and could pass for a
  // running one.
  waitpid(gone, nullptr, 0);
  // The number after the prefix is the maker's process. A folder carrying this process's own
  // number goes too, as no backup is being built here while it prunes.
  const struct {
    std::string name;
    bool stays;
  } cases[] = {
      {".partial-" + std::to_string(running) + "-1-20000101_000000_job", true},
      {".partial-" + std::to_string(gone) + "-1-20000101_000000_job", false},
      {".partial-" + std::to_string(getpid()) + "-9-20000101_000000_job", false},
      {".partial-20000101_000000_job", false},
  };
  std::filesystem::create_directory(dir.file("BACKUP"));
  for (const auto& c : cases) {
    std::filesystem::create_directory(dir.file("BACKUP/" + c.name));
    // A file inside makes sure that folders with contents are removed as well.
    write_file(dir.file("BACKUP/" + c.name + "/A.DBR"), "a");
  }
  std::filesystem::create_directory_symlink(outside.path(), dir.file("BACKUP/.partial-link"));
  const db::BackupProblem pruned = db::prune_backups(dir.path(), db::kBackupsKept);
  // The link is reported with its path, yet it does not keep the other leftovers from being
  // cleared.
  EXPECT_EQ(pruned.error, ELOOP);
  EXPECT_EQ(pruned.where, dir.file("BACKUP/.partial-link"));
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.file("BACKUP/" + c.name)), c.stays) << c.name;
  }
  // Following the link would have deleted this file; both it and the link stay.
  EXPECT_EQ(read_file(outside.file("kept")), "not the program's");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("BACKUP/.partial-link")));
  // The sleeping child would never end by itself. The checks above do not leave the test on
  // failure, so this is reached even then.
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
}

// Whole-file replacement through links replaces the file they point to and keeps them.
TEST(ReplaceFile, ALinkIsKeptAndTheFileItPointsToReplaced) {
  const struct {
    const char* what;
    const char* link_to;  // what LIST.DEL points to, from the data folder
    const char* target;   // the file that must get the new bytes, from the temporary folder
  } cases[] = {
      {"a relative link", "elsewhere/LIST.DEL", "elsewhere/LIST.DEL"},
      {"a link to a link", "ALIAS.DEL", "elsewhere/LIST.DEL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir.file("elsewhere"));
    write_file(dir.file("elsewhere/LIST.DEL"), "old");
    // Present in both cases, but just the second goes through it: LIST.DEL to ALIAS.DEL to the
    // file in elsewhere.
    std::filesystem::create_symlink("elsewhere/LIST.DEL", dir.file("ALIAS.DEL"));
    std::filesystem::create_symlink(c.link_to, dir.file("LIST.DEL"));
    ASSERT_EQ(db::replace_file(dir.file("LIST.DEL"), "new"), 0);
    // Renaming a new file over the link itself would have left a plain file here and the target
    // with its old bytes.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("LIST.DEL")));
    EXPECT_EQ(read_file(dir.file(c.target)), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("elsewhere")),
                            std::filesystem::directory_iterator()),
              1);  // no copy left beside the target
  }
}

TEST(ChangeLog, ChangedFieldsAreDescribedAsTheFormShowsThem) {
  const state::FileSpec spec = db::make_spec(state::PLAYER, 0);
  testing_support::Record before(state::PLAYER);
  // The name holds a byte outside ASCII, a comma and quotes. In the description 0x9A comes out as
  // the UTF-8 pair C3 9C and inner quotes are doubled, so the end of a value stays recognisable.
  before
      .set("NAME",
           "M\x9A"
           "LLER, \"AL\"")
      .set("DUES", 40.0)
      .set("BB", 3)
      .set("D.O.B", "03/15/86");
  testing_support::Record after = before;
  after.set("NAME", "MILLER, AL").set("DUES", 45.5).set("BB", 0).set("D.O.B", "");
  // Fields do not come in the order they were set here: D.O.B and BB precede DUES. The emptied
  // date appears as the form's MO/DY/YR mask.
  EXPECT_EQ(db::describe_changes(spec, before.bytes(), after.bytes()),
            "NAME: \"M\xC3\x9CLLER, \"\"AL\"\"\" -> \"MILLER, AL\"; "
            "D.O.B: \"03/15/86\" -> \"MO/DY/YR\"; "
            "BB: \"3\" -> \"0\"; "
            "DUES: \"$ 40.00\" -> \"$ 45.50\"");
  EXPECT_EQ(db::describe_changes(spec, after.bytes(), after.bytes()), "no change");
  // A new record: the values written, blank fields left out.
  EXPECT_EQ(db::describe_changes(spec, "", after.bytes()).substr(0, 30),
            "new record; NAME: \"MILLER, AL\"");
}

}  // namespace
