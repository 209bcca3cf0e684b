// The journal around a reindex: the backup before its first write, its log lines, and
// what happens when the backup or the log cannot be written.

#include "db/journal.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "db/backup.h"
#include "db/charter.h"
#include "db/records.h"
#include "db/reindex.h"
#include "db/running_job.h"
#include "db_fixture.h"
#include "shell/folder_guard.h"
#include "system/folder_lock.h"
#include "system/process.h"
#include "system/shown_path.h"
#include "system/sys_io.h"

namespace {

using db_test::DbTest;
using testing_support::read_file;
using testing_support::write_file;

// Every file of the data directory itself (not the backups) with its bytes.
std::map<std::string, std::string> data_files(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path().string());
  }
  return files;
}

std::vector<std::string> log_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A path under BACKUP/, in the separators the system joins paths with.
bool under_backups(const std::string& path) {
  const std::string sep(1, sys::kSeparator);
  return path.find(sep + "BACKUP" + sep) != std::string::npos;
}

// Writes under BACKUP/ find the disk full; everything else works.
class FullBackupDisk : public sys::PassThroughFileSystem {
 public:
  using PassThroughFileSystem::PassThroughFileSystem;
  int open(const std::string& path, int flags, mode_t mode) override {
    int fd = inner().open(path, flags, mode);
    if (fd >= 0 && under_backups(path)) backup_fds.insert(fd);
    return fd;
  }
  int openat(const sys::Folder& dir, const std::string& name, int flags, mode_t mode) override {
    int fd = inner().openat(dir, name, flags, mode);
    if (fd >= 0 && under_backups(dir.path_of(name))) backup_fds.insert(fd);
    return fd;
  }
  int close(int fd) override {
    backup_fds.erase(fd);
    return inner().close(fd);
  }
  ssize_t write(int fd, const void* buf, std::size_t count) override {
    if (backup_fds.count(fd) != 0) {
      errno = ENOSPC;
      return -1;
    }
    return inner().write(fd, buf, count);
  }
  std::set<int> backup_fds;
};

// The change log cannot be opened.
class NoLog : public sys::PassThroughFileSystem {
 public:
  using PassThroughFileSystem::PassThroughFileSystem;
  int open(const std::string& path, int flags, mode_t mode) override {
    if (path.ends_with("KESTREL.LOG")) {
      errno = EACCES;
      return -1;
    }
    return inner().open(path, flags, mode);
  }
};

class Journal : public DbTest {
 protected:
  void SetUp() override {
    data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("STATUS", "A");
    data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
    data.add(state::TEAMS).set("IDNO", "0001").set("NAME", "CUBS");
    data.add(state::LEAGUE).set("GROUP", "AA").set("NAME", "MINORS");
    testing_support::DataSet::Options options;
    options.deleted = false;  // no .DEL files yet: the reindex makes them
    open(options);
    // Stale indexes, so that the reindex changes them from its first write on.
    for (const char* name : {"LEAGUE.DBI", "PLAYER.DBI"}) {
      write_file(path(name), std::string(read_file(path(name)).size(), 'Q'));
    }
  }
  void reindex() { EXPECT_THROW(db::REINDEX(s), base::BackToMenu); }
};

TEST_F(Journal, ReindexLeavesABackupThatRestoresTheExactOldFiles) {
  const auto before = data_files(dir.path());
  reindex();
  EXPECT_EQ(s.journal, nullptr);
  const auto after = data_files(dir.path());
  ASSERT_NE(after.at("LEAGUE.DBI"), before.at("LEAGUE.DBI"));
  ASSERT_NE(after.at("PLAYER.DBI"), before.at("PLAYER.DBI"));
  ASSERT_NE(after.at("CHARTER.DBR"), before.at("CHARTER.DBR"));
  ASSERT_TRUE(after.contains("PLAYER.DEL"));

  std::vector<std::string> backups = db::list_backups(dir.path());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(backups[0].ends_with("_reindex"));
  db::BackupInfo info;
  ASSERT_EQ(db::check_backup(dir.path(), backups[0], info), "");
  std::set<std::string> names;
  for (const auto& f : info.files) names.insert(f.name);
  EXPECT_EQ(names, (std::set<std::string>{"CHARTER.DBR", "LEAGUE.DBI", "LEAGUE.DEL", "TEAMS.DBI",
                                          "TEAMS.DEL", "ADULTS.DBI", "ADULTS.DEL", "PLAYER.DBI",
                                          "PLAYER.DEL", "SPONSORS.DBI", "SPONSORS.DEL"}));

  // A restore runs only when no program has the record files open (the folder lock);
  // some hosts cannot replace a file that is held open.
  db::close_record_files(s);
  ASSERT_EQ(db::restore_backup(dir.path(), info), "");
  auto restored = data_files(dir.path());
  restored.erase("KESTREL.LOG");
  EXPECT_EQ(restored, before);  // the .DEL files it made are gone again
}

// Watches for the job's entry in BACKUP/ at the job's first write of the charter record.
class EntryAtFirstRecord : public sys::PassThroughFileSystem {
 public:
  EntryAtFirstRecord(sys::FileSystem& inner, std::string dir)
      : PassThroughFileSystem(inner), dir_(std::move(dir)) {}
  ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
    if (!seen) seen = db::running_job_left(dir_);
    return inner().pwrite(fd, buf, count, offset);
  }
  std::optional<db::RunningJob> seen;

 private:
  std::string dir_;
};

TEST_F(Journal, AWritingJobIsNamedInBackupWithItsBackupUntilAllItWroteIsOnDisk) {
  EntryAtFirstRecord watch(sys::file_system(), dir.path());
  {
    const sys::ScopedFileSystem installed(watch);
    reindex();
  }
  ASSERT_TRUE(watch.seen.has_value());
  EXPECT_TRUE(watch.seen->found && watch.seen->readable);
  EXPECT_EQ(watch.seen->job, "reindex");
  EXPECT_EQ(watch.seen->backups, db::list_backups(dir.path()));
  EXPECT_FALSE(db::running_job_left(dir.path()).found);
}

TEST_F(Journal, AStartNamesAJobLeftCutShortWithItsBackupLogsItAndLetsItGo) {
  std::filesystem::create_directory(path("BACKUP"));
  ASSERT_EQ(db::note_running_job(dir.path(), "zero-paid", {"20270102_091447_zero-paid"}), 0);
  std::string message;
  session.term().then([&] { message = session.text(23, 1, 80); }).key(13);
  shell::guard_data_folder(s);
  sys::run_folder_lock() = sys::FolderLock{};
  EXPECT_NE(message.find(" LAST JOB CUT SHORT - ITS BACKUP: 20270102_091447_zero-paid "),
            std::string::npos)
      << message;
  const auto lines = log_lines(path("KESTREL.LOG"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" | zero-paid | cut short: "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("are in BACKUP/20270102_091447_zero-paid"), std::string::npos);
  EXPECT_FALSE(db::running_job_left(dir.path()).found);
}

// The entry is the program's own: a link in its place is replaced, never written through.
TEST_F(Journal, ALinkInPlaceOfTheJobsEntryIsNeverWrittenThrough) {
  testing_support::TempDir outside;
  write_file(outside.file("precious"), "keep me");
  std::filesystem::create_directory(path("BACKUP"));
  std::error_code ec;
  std::filesystem::create_symlink(outside.file("precious"), path("BACKUP/RUNNING.JNL"), ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";
  EXPECT_FALSE(db::running_job_left(dir.path()).readable);
  reindex();
  EXPECT_EQ(read_file(outside.file("precious")), "keep me");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path("BACKUP/RUNNING.JNL"))));
}

TEST_F(Journal, ReindexLogsTheBackupTheCharterAndEachFilesCounts) {
  reindex();
  const auto lines = log_lines(path("KESTREL.LOG"));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find(" | reindex | backup BACKUP/"), std::string::npos) << lines[0];
  // Only the files that were there are copied: the .DEL files are made by the reindex.
  EXPECT_NE(lines[0].find(" of 6 files (5 not there)"), std::string::npos) << lines[0];
  std::vector<std::string> counts;
  std::vector<std::string> rebuilt;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.substr(19, 3), " | ") << line;  // "YYYY-MM-DD HH:MM:SS | "
    if (line.find("reindexed ") != std::string::npos) counts.push_back(line.substr(32));
    if (line.find("rebuilt ") != std::string::npos) rebuilt.push_back(line.substr(32));
  }
  // There were no deleted-record lists: each was made anew, and the log says so.
  EXPECT_EQ(rebuilt, (std::vector<std::string>{
                         "rebuilt LEAGUE.DEL (missing)", "rebuilt TEAMS.DEL (missing)",
                         "rebuilt ADULTS.DEL (missing)", "rebuilt PLAYER.DEL (missing)",
                         "rebuilt SPONSORS.DEL (missing)"}));
  EXPECT_EQ(counts,
            (std::vector<std::string>{"reindexed LEAGUE: 1 live records, 0 deleted records",
                                      "reindexed TEAMS: 1 live records, 0 deleted records",
                                      "reindexed ADULTS: 0 live records, 0 deleted records",
                                      "reindexed PLAYER: 1 live records, 1 deleted records",
                                      "reindexed SPONSORS: 0 live records, 0 deleted records"}));
  // The charter is written once per file; only the first write, with the edit stamp, changes it.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(19),
            " | reindex | CHARTER | charter record | Last File Edit: \"MO/DY/YR\" -> \"01/02/96\"");
  // Later writes of the charter that change nothing are not logged.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("no change"), std::string::npos) << line;
    EXPECT_EQ(line.find("cut short"), std::string::npos) << line;  // it ran to its end
  }
}

TEST_F(Journal, AFullDiskStopsTheJobBeforeAnyWrite) {
  const auto before = data_files(dir.path());
  FullBackupDisk fs(sys::real_file_system());
  sys::ScopedFileSystem scope(fs);
  std::string message;
  session.term().then([&] { message = session.text(23, 1, 80); }).key(13);
  reindex();
  EXPECT_NE(message.find("NO BACKUP (DISK FULL): "), std::string::npos) << message;
  EXPECT_NE(message.find("NOTHING CHANGED"), std::string::npos) << message;
  EXPECT_TRUE(session.term().drained());
  EXPECT_EQ(data_files(dir.path()), before);  // no log either: nothing was written
  EXPECT_TRUE(db::list_backups(dir.path()).empty());
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(path("BACKUP")))
    left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_EQ(s.journal, nullptr);
}

// The files may be half restored, or half changed by a plan: a reindex over them would
// be undone in part when that is finished, so it does not begin, and no backup is made
// or pruned.
TEST_F(Journal, NoJobBeginsWhileARestoreOrAPlanWaitsToBeFinished) {
  struct Case {
    const char* journal;
    const char* contents;
    const char* box;
  };
  const Case cases[] = {
      {"BACKUP/RESTORE.JNL", "KESTREL RESTORE 1\nbackup 20240101_120000_reindex\n",
       " INTERRUPTED RESTORE: LEAVE AND RUN kestrel-restore - NOTHING CHANGED "},
      {"BACKUP/PLAN.JNL", "KESTREL PLAN 1\njob import-PLAYER\n",
       " INTERRUPTED CHANGES: LEAVE AND RUN kestrel-restore - NOTHING CHANGED "},
  };
  std::filesystem::create_directory(path("BACKUP"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.journal);
    write_file(path(c.journal), c.contents);
    const auto before = data_files(dir.path());
    std::string message;
    session.term().then([&] { message = session.text(23, 1, 80); }).key(13);
    reindex();
    EXPECT_NE(message.find(c.box), std::string::npos) << message;
    EXPECT_TRUE(session.term().drained());
    EXPECT_EQ(data_files(dir.path()), before);
    EXPECT_TRUE(db::list_backups(dir.path()).empty());
    EXPECT_EQ(s.journal, nullptr);
    std::filesystem::remove(path(c.journal));
  }
}

TEST_F(Journal, ALogThatCannotBeWrittenIsToldOnceAndTheJobGoesOn) {
  NoLog fs(sys::real_file_system());
  sys::ScopedFileSystem scope(fs);
  std::string message;
  session.term().then([&] { message = session.text(23, 1, 80); }).key(13);
  reindex();
  EXPECT_NE(message.find("CHANGE LOG NOT WRITTEN (NO PERMISSION) - THE JOB GOES ON"),
            std::string::npos)
      << message;
  EXPECT_TRUE(session.term().drained());  // one message box for the whole job
  EXPECT_EQ(testing_support::read_index(dir.path(), state::PLAYER, 1).at(0).record, 2);
  EXPECT_EQ(db::list_backups(dir.path()).size(), 1u);
}

TEST_F(Journal, OutsideAJobNothingIsBackedUpOrLogged) {
  db::SAVECOUNTERS(s);
  EXPECT_FALSE(std::filesystem::exists(path("BACKUP")));
  EXPECT_FALSE(std::filesystem::exists(path("KESTREL.LOG")));
}

TEST_F(Journal, AScopeInsideAJobJoinsItsBackup) {
  {
    db::JobScope outer(s, "league-ages", {{state::PLAYER, db::kRecordFile}});
    reindex();
    ASSERT_NE(s.journal, nullptr);
  }
  EXPECT_EQ(s.journal, nullptr);
  std::vector<std::string> backups = db::list_backups(dir.path());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(backups[0].ends_with("_league-ages"));
  db::BackupInfo info;
  ASSERT_EQ(db::check_backup(dir.path(), backups[0], info), "");
  EXPECT_EQ(info.files.size(), 12u);  // the player records and what the reindex changes
}

// The run holds its folder as the start-up takes it; the lock is the process's, so it
// is let go after each test.
class LockedJournal : public Journal {
 protected:
  void SetUp() override {
    Journal::SetUp();
    shell::guard_data_folder(s);
    ASSERT_EQ(sys::run_folder_lock().status(), sys::FolderLock::Status::Held);
  }
  ~LockedJournal() override { sys::run_folder_lock() = sys::FolderLock{}; }
};

// KESTREL.LCK removed (taken for a stale one) lets another holder in: the job must stop
// before its first write, or two writers share the folder.
TEST_F(LockedJournal, AJobStopsBeforeItsFirstWriteWhenAnotherHolderTookTheFolder) {
#if defined(_WIN32)
  GTEST_SKIP() << "a file removed while open keeps its name there until it is closed";
#endif
  std::filesystem::remove(path("KESTREL.LCK"));
  sys::FolderLock other = sys::FolderLock::take(dir.path(), "kestrel-restore");
  ASSERT_EQ(other.status(), sys::FolderLock::Status::Held);
  const auto before = data_files(dir.path());
  std::string message;
  session.term().then([&] { message = session.text(23, 1, 80); }).key(13);
  reindex();
  EXPECT_NE(message.find(" LOCK LOST TO kestrel-restore (process " +
                         std::to_string(sys::process::current_id()) + ") - NOTHING CHANGED "),
            std::string::npos)
      << message;
  EXPECT_TRUE(session.term().drained());
  EXPECT_EQ(data_files(dir.path()), before);  // the other holder's line in KESTREL.LCK too
  EXPECT_TRUE(db::list_backups(dir.path()).empty());
  EXPECT_EQ(s.journal, nullptr);
}

TEST_F(LockedJournal, ALockFileRemovedWithNobodyElseIsTakenAgainAndTheJobWrites) {
#if defined(_WIN32)
  GTEST_SKIP() << "a file removed while open keeps its name there until it is closed";
#endif
  std::filesystem::remove(path("KESTREL.LCK"));
  reindex();
  EXPECT_TRUE(session.term().drained());  // no message box
  EXPECT_EQ(read_file(path("KESTREL.LCK")),
            std::to_string(sys::process::current_id()) + " KESTREL\n");
  EXPECT_EQ(sys::FolderLock::take(dir.path(), "kestrel-restore").status(),
            sys::FolderLock::Status::Busy);
  EXPECT_EQ(s.lock_fd, sys::run_folder_lock().fd());  // what is handed on is the new lock
  EXPECT_EQ(testing_support::read_index(dir.path(), state::PLAYER, 1).at(0).record, 2);
  EXPECT_EQ(db::list_backups(dir.path()).size(), 1u);
}

}  // namespace
