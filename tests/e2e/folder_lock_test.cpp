// One writer per data folder, with the real program in a pty: a second copy is sent
// away untouched, the lock goes with a hand-over, and a restore cut short is finished
// by the next start.

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "db/backup.h"
#include "db/restore.h"
#include "db/running_job.h"
#include "inherited_files.h"
#include "pty_screen.h"
#include "state/shared_state.h"
#include "suite/state_file.h"
#include "support/fault_fs.h"
#include "support/fixtures.h"
#include "system/folder_lock.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;

// KS.INI naming the DATA folder beside it, two players.
void make_folder(const TempDir& dir) {
  std::filesystem::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  data.add(state::PLAYER).set("NAME", "BAKER, SUE");
  data.write();
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
}

// Every file below the folder and its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().string()] = read_file(entry.path().string());
  }
  return files;
}

e2e::PtyScreen::Options options_in(const TempDir& dir) {
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.env = {{suite::kStateVariable, ""}};
  return options;
}

TEST(FolderLockEndToEnd, ASecondCopyIsRefusedAndTheFirstOnesFilesStayAsTheyWere) {
  TempDir dir;
  make_folder(dir);
  e2e::PtyScreen first(options_in(dir));
  ASSERT_TRUE(first.wait_for_text("Players: 2")) << first.dump();
  const auto files = snapshot(dir.path());

  e2e::PtyScreen second(options_in(dir));
  EXPECT_EQ(second.wait_for_exit(), 1) << second.dump();
  EXPECT_NE(second.output().find("another copy of KESTREL (process " + std::to_string(first.pid()) +
                                 ") is running on the data folder " + dir.file("DATA") + ";"),
            std::string::npos)
      << second.output();
  const termios modes = second.modes();
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), second.initial_modes().c_lflag & (ICANON | ECHO));
  EXPECT_EQ(snapshot(dir.path()), files);  // no edit stamp, no counters, no log

  // A copy that ends however it ends leaves no lock behind.
  first.signal(SIGKILL);
  first.wait_for_exit();
  e2e::PtyScreen third(options_in(dir));
  EXPECT_TRUE(third.wait_for_text("Players: 2")) << third.dump();
}

// The calling program hands its lock over; KESTREL keeps it (a lock of its own would be
// refused, the caller still holding the folder) and hands it on to the next program.
TEST(FolderLockEndToEnd, TheLockGoesWithTheHandOverBothWays) {
  TempDir dir;
  make_folder(dir);
  std::filesystem::copy_file(STANDIN_PROGRAM, dir.file("HARRIER.EXE"));
  state::SharedState s;
  testing_support::open_data_set(s, dir.file("DATA"));
  s.program_dir = "";
  e2e::keep_record_files_for_exec(s);
  sys::FolderLock caller = sys::FolderLock::take(dir.file("DATA"), "HARRIER");
  ASSERT_EQ(caller.status(), sys::FolderLock::Status::Held);
  s.lock_fd = fcntl(caller.fd(), F_DUPFD, 20);
  const std::string state_path = dir.file("handed.state");
  testing_support::write_file(state_path, suite::format_state(s));

  e2e::PtyScreen::Options options = options_in(dir);
  options.env = {{suite::kStateVariable, state_path}, {"TMPDIR", dir.path()}};
  e2e::PtyScreen pty(options);
  ASSERT_TRUE(pty.wait_for_text("Players: 2")) << pty.dump();
  EXPECT_EQ(read_file(dir.file("DATA/KESTREL.LCK")), std::to_string(pty.pid()) + " KESTREL\n");
  // The test lets go of its copies: KESTREL alone holds the folder now.
  caller = sys::FolderLock{};
  close(s.lock_fd);
  for (int c = 1; c <= state::kFileCount; ++c) close(s.channels[c].fd);
  EXPECT_EQ(sys::FolderLock::take(dir.file("DATA"), "KESTREL").status(),
            sys::FolderLock::Status::Busy);

  pty.send("QM");
  EXPECT_EQ(pty.wait_for_exit(), 0) << pty.dump();
  const std::string got = read_file(dir.file("RECEIVED.TXT"));
  EXPECT_EQ(got.substr(0, got.find('\n')), "valid") << got;
  EXPECT_NE(got.find("\nlock held\n"), std::string::npos) << got;
}

// A refused state is ignored, but the lock it names is still open in KESTREL and holds
// the folder: the folder's own lock file is kept, any other file named as the lock is
// left as it is and the folder's lock is taken afresh.
TEST(FolderLockEndToEnd, ARefusedHandOverDoesNotBarTheFolder) {
  TempDir dir;
  make_folder(dir);
  std::filesystem::create_directory(dir.file("OTHER"));
  state::SharedState s;
  testing_support::open_data_set(s, dir.file("DATA"));
  e2e::keep_record_files_for_exec(s);
  const std::string sent = suite::format_state(s);
  const std::string teams_line = "\nchannel.fd 3 " + std::to_string(s.channels[3].fd) + "\n";
  const auto edited = [](std::string state, const std::string& from, const std::string& to) {
    return state.replace(state.find(from), from.size(), to);
  };
  const struct {
    const char* what;
    std::string state;
    const char* lock_folder;
  } cases[] = {
      {"an unknown item", edited(sent, "END\n", "bogus 1\nEND\n"), "DATA"},
      {"a later version", edited(sent, "SUITE-STATE 3\n", "SUITE-STATE 9\n"), "DATA"},
      {"a record file that is not open", edited(sent, teams_line, "\nchannel.fd 3 900\n"), "DATA"},
      {"another folder's lock", edited(sent, "END\n", "bogus 1\nEND\n"), "OTHER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sys::FolderLock caller = sys::FolderLock::take(dir.file(c.lock_folder), "HARRIER");
    ASSERT_EQ(caller.status(), sys::FolderLock::Status::Held);
    const int lock_fd = fcntl(caller.fd(), F_DUPFD, 20);  // handed on across the exec
    const std::string path = dir.file("handed.state");
    testing_support::write_file(
        path, edited(c.state, "\nlock.fd -1\n", "\nlock.fd " + std::to_string(lock_fd) + "\n"));

    e2e::PtyScreen::Options options = options_in(dir);
    options.env = {{suite::kStateVariable, path}, {"TMPDIR", dir.path()}};
    e2e::PtyScreen pty(options);
    ASSERT_TRUE(pty.wait_for_text("HAND-OVER STATE REJECTED")) << pty.dump();
    pty.send(e2e::keys::kEnter);
    ASSERT_TRUE(pty.wait_for_text("Players: 2")) << pty.dump();
    EXPECT_EQ(read_file(dir.file("DATA/KESTREL.LCK")), std::to_string(pty.pid()) + " KESTREL\n");
    // A file that is not the folder's lock is not taken as it.
    if (std::string(c.lock_folder) == "OTHER") {
      EXPECT_EQ(read_file(dir.file("OTHER/KESTREL.LCK")), std::to_string(getpid()) + " HARRIER\n");
    }
    pty.send("QQ");
    EXPECT_EQ(pty.wait_for_exit(), 0) << pty.dump();
    close(lock_fd);
  }
  for (int c = 1; c <= state::kFileCount; ++c) close(s.channels[c].fd);
}

// The restore was of the backup of a job cut short: once it is finished, that job is
// settled too and not told of.
TEST(FolderLockEndToEnd, ARestoreCutShortIsFinishedByTheNextStartAndSettlesTheJobItUndid) {
  TempDir dir;
  make_folder(dir);
  const std::string data = dir.file("DATA");
  db::BackupResult backup = db::make_backup(data, "global-edit-PLAYER",
                                            {"PLAYER.DBR", "PLAYER.DBI"}, 1700000000);
  ASSERT_EQ(backup.error, 0);
  ASSERT_EQ(db::note_running_job(data, "global-edit-PLAYER", {backup.info.folder}), 0);
  const std::string backed_up = read_file(data + "/PLAYER.DBR");
  std::string edited = backed_up;
  edited.replace(edited.find("ADAMS"), 5, "EVANS");
  testing_support::write_file(data + "/PLAYER.DBR", edited);
  db::BackupResult before = db::make_backup(data, "before-restore", {"PLAYER.DBR", "PLAYER.DBI"},
                                            1700000060);
  ASSERT_EQ(before.error, 0);
  {
    testing_support::FaultFileSystem fs;  // the first replacement fails: nothing is back yet
    fs.arm({testing_support::FsCall::Rename, 2, EIO, true});
    sys::ScopedFileSystem installed(fs);
    ASSERT_NE(db::restore_with_journal(data, backup.info, before.info.folder), "");
  }
  ASSERT_TRUE(db::restore_interrupted(data));

  e2e::PtyScreen pty(options_in(dir));
  ASSERT_TRUE(pty.wait_for_text(" INTERRUPTED RESTORE FINISHED: " + backup.info.folder + " "))
      << pty.dump();
  EXPECT_EQ(read_file(data + "/PLAYER.DBR"), backed_up);
  EXPECT_FALSE(db::restore_interrupted(data));
  pty.send(e2e::keys::kEnter);
  ASSERT_TRUE(pty.wait_for_text("Players: 2")) << pty.dump();
  EXPECT_EQ(pty.dump().find("CUT SHORT"), std::string::npos) << pty.dump();
  EXPECT_FALSE(db::running_job_left(data).found);
  pty.send("QQ");
  EXPECT_EQ(pty.wait_for_exit(), 0) << pty.dump();
}

}  // namespace
