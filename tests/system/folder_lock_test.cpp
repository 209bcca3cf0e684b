// The data folder's lock: one holder at a time, who it is, and what is refused.

#include "system/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fixtures.h"

namespace {

using sys::FolderLock;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Open-file-description locks (on Windows, locks of handles) of two opens conflict even
// inside one process, so one test process can play both copies.
TEST(FolderLock, ASecondHolderIsToldWhoHoldsTheFolderUntilTheFirstLetsGo) {
  TempDir dir;
  {
    FolderLock first = FolderLock::take(dir.path(), "KESTREL");
    ASSERT_EQ(first.status(), FolderLock::Status::Held);
    EXPECT_EQ(read_file(dir.file("KESTREL.LCK")), std::to_string(getpid()) + " KESTREL\n");

    FolderLock second = FolderLock::take(dir.path(), "kestrel-restore");
    EXPECT_EQ(second.status(), FolderLock::Status::Busy);
    EXPECT_EQ(second.fd(), -1);
    EXPECT_EQ(second.holder_pid(), getpid());
    EXPECT_EQ(second.holder(), "KESTREL (process " + std::to_string(getpid()) + ")");
    // The refused copy wrote nothing.
    EXPECT_EQ(read_file(dir.file("KESTREL.LCK")), std::to_string(getpid()) + " KESTREL\n");
  }
  FolderLock again = FolderLock::take(dir.path(), "kestrel-restore");
  EXPECT_EQ(again.status(), FolderLock::Status::Held);
  EXPECT_EQ(read_file(dir.file("KESTREL.LCK")), std::to_string(getpid()) + " kestrel-restore\n");
}

TEST(FolderLock, AHolderLineThatDoesNotReadLeavesTheHolderUnknown) {
  TempDir dir;
  FolderLock first = FolderLock::take(dir.path(), "KESTREL");
  ASSERT_EQ(first.status(), FolderLock::Status::Held);
  write_file(dir.file("KESTREL.LCK"), "12x \x1b[2J\n");
  FolderLock second = FolderLock::take(dir.path(), "KESTREL");
  EXPECT_EQ(second.status(), FolderLock::Status::Busy);
  EXPECT_EQ(second.holder_pid(), 0);
  EXPECT_EQ(second.holder(), "another program");
}

TEST(FolderLock, AFolderInPlaceOfTheLockFileIsRefusedAndLeftAlone) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("KESTREL.LCK"));
  write_file(dir.file("KESTREL.LCK") + "/inside", "keep me");
  FolderLock lock = FolderLock::take(dir.path(), "KESTREL");
  EXPECT_EQ(lock.status(), FolderLock::Status::Refused);
  EXPECT_EQ(lock.fd(), -1);
  EXPECT_EQ(read_file(dir.file("KESTREL.LCK") + "/inside"), "keep me");
}

// A lock file that is not a plain file is never opened through, and nothing blocks.
TEST(FolderLock, ALinkOrAFifoInPlaceOfTheLockFileIsRefused) {
#if defined(_WIN32)
  GTEST_SKIP() << "links need a privilege there and there are no FIFOs";
#else
  TempDir dir;
  TempDir outside;
  write_file(outside.file("precious"), "keep me");
  struct Case {
    const char* what;
    void (*make)(const std::string& lock, const std::string& target);
  };
  const Case cases[] = {
      {"link", [](const std::string& lock,
                  const std::string& target) { std::filesystem::create_symlink(target, lock); }},
      {"dangling link",
       [](const std::string& lock, const std::string& target) {
         std::filesystem::create_symlink(target + ".new", lock);
       }},
      {"fifo", [](const std::string& lock,
                  const std::string&) { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir.file("KESTREL.LCK"));
    c.make(dir.file("KESTREL.LCK"), outside.file("precious"));
    FolderLock lock = FolderLock::take(dir.path(), "KESTREL");
    EXPECT_EQ(lock.status(), FolderLock::Status::Refused);
    EXPECT_EQ(lock.fd(), -1);
    EXPECT_EQ(read_file(outside.file("precious")), "keep me");
    EXPECT_FALSE(std::filesystem::exists(outside.file("precious.new")));
  }
#endif
}

// A second name of the lock file may be a file of anyone's elsewhere: it is neither
// locked nor written (nor cut short).
TEST(FolderLock, ALockFileWithAnotherNameIsRefusedAndTheOtherFileKept) {
  TempDir dir;
  TempDir outside;
  write_file(outside.file("precious"), "keep me, I am longer than a holder line\n");
  std::filesystem::create_hard_link(outside.file("precious"), dir.file("KESTREL.LCK"));
  FolderLock lock = FolderLock::take(dir.path(), "KESTREL");
  EXPECT_EQ(lock.status(), FolderLock::Status::Refused);
  EXPECT_EQ(lock.error(), EMLINK);
  EXPECT_EQ(lock.fd(), -1);
  EXPECT_EQ(read_file(outside.file("precious")), "keep me, I am longer than a holder line\n");
}

// Taken for a stale lock and removed (or replaced), the file no longer keeps a second
// copy out; confirm() sees it and takes the folder again, or says who has it now.
TEST(FolderLock, ALockFileRemovedUnderTheHolderIsTakenAgainOrReportedBusy) {
#if defined(_WIN32)
  GTEST_SKIP() << "a file removed while open keeps its name there until it is closed";
#endif
  TempDir dir;
  FolderLock first = FolderLock::take(dir.path(), "KESTREL");
  ASSERT_EQ(first.status(), FolderLock::Status::Held);
  EXPECT_EQ(first.confirm(), FolderLock::Status::Held);

  std::filesystem::remove(dir.file("KESTREL.LCK"));
  EXPECT_EQ(first.confirm(), FolderLock::Status::Held);
  EXPECT_EQ(read_file(dir.file("KESTREL.LCK")), std::to_string(getpid()) + " KESTREL\n");
  EXPECT_EQ(FolderLock::take(dir.path(), "KESTREL").status(), FolderLock::Status::Busy);
  EXPECT_NE(first.fd(), -1);

  std::filesystem::remove(dir.file("KESTREL.LCK"));
  FolderLock second = FolderLock::take(dir.path(), "kestrel-restore");
  ASSERT_EQ(second.status(), FolderLock::Status::Held);
  EXPECT_EQ(first.confirm(), FolderLock::Status::Busy);
  EXPECT_EQ(first.fd(), -1);
  EXPECT_EQ(first.holder_program(), "kestrel-restore");
}

#if !defined(_WIN32)
// take() in a child of its own under the user id given. Without `release` the child's
// status is its exit status; with it the child holds the lock until the pipe closes
// and the child's process number is returned.
int as_user(uid_t user, const std::string& dir, const int* release = nullptr) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(user) != 0 || setuid(user) != 0) _exit(100);
    umask(022);
    FolderLock lock = FolderLock::take(dir, "KESTREL");
    if (release != nullptr) {
      close(release[1]);
      char c = 0;
      if (read(release[0], &c, 1) < 0) _exit(101);
    }
    _exit(static_cast<int>(lock.status()));
  }
  if (release != nullptr) return child;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two volunteers on one shared folder, each with a umask that keeps others from writing
// their files: the lock file the first one made must still be the second one's to lock.
// Root ignores file modes, so the two are played by children with users of their own.
TEST(FolderLock, AnotherUserWhoMayWriteTheFolderCanLockTheFileTheFirstMade) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to run as root to play two users";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  constexpr uid_t kFirst = 40001;
  constexpr uid_t kSecond = 40002;
  const int held = static_cast<int>(FolderLock::Status::Held);
  ASSERT_EQ(as_user(kFirst, dir.path()), held);
  struct stat st {};
  ASSERT_EQ(stat(dir.file("KESTREL.LCK").c_str(), &st), 0);
  ASSERT_EQ(st.st_uid, kFirst);

  EXPECT_EQ(as_user(kSecond, dir.path()), held);
  // And while the second holds it, the first is kept out.
  int release[2];
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = as_user(kSecond, dir.path(), release);
  for (int tries = 0;
       tries < 500 && read_file(dir.file("KESTREL.LCK")).find(std::to_string(holder) + " ") != 0;
       ++tries)
    usleep(10000);
  EXPECT_EQ(as_user(kFirst, dir.path()), static_cast<int>(FolderLock::Status::Busy));
  close(release[1]);
  int status = 0;
  waitpid(holder, &status, 0);
  close(release[0]);
  EXPECT_EQ(WEXITSTATUS(status), held);
}

// Without write permission on the folder for its group, the group gets none on the file.
TEST(FolderLock, TheLockFileIsWritableOnlyForThoseWhoMayWriteTheFolder) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const mode_t old_mask = umask(077);
  FolderLock lock = FolderLock::take(dir.path(), "KESTREL");
  umask(old_mask);
  ASSERT_EQ(lock.status(), FolderLock::Status::Held);
  struct stat st {};
  ASSERT_EQ(stat(dir.file("KESTREL.LCK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
#endif

TEST(FolderLock, AMissingFolderHasNoLockAndIsNotMade) {
  TempDir dir;
  FolderLock lock = FolderLock::take(dir.file("gone"), "KESTREL");
  EXPECT_EQ(lock.status(), FolderLock::Status::Unavailable);
  EXPECT_EQ(lock.error(), ENOENT);
  EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
}

// A sibling hands the descriptor on; the lock stays with it, and a descriptor that is
// not the folder's lock file is not taken for it.
TEST(FolderLock, AHandedDescriptorKeepsTheLockAndAStrangerIsNotTakenForIt) {
#if defined(_WIN32)
  GTEST_SKIP() << "descriptors are handed on across an exec, which Windows has not";
#else
  TempDir dir;
  FolderLock caller = FolderLock::take(dir.path(), "HARRIER");
  ASSERT_EQ(caller.status(), FolderLock::Status::Held);
  const int handed = dup(caller.fd());  // the same open file, as across an exec
  FolderLock adopted = FolderLock::adopt(handed, dir.path(), "KESTREL");
  ASSERT_EQ(adopted.status(), FolderLock::Status::Held);
  EXPECT_EQ(adopted.fd(), handed);
  EXPECT_NE(fcntl(handed, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(read_file(dir.file("KESTREL.LCK")), std::to_string(getpid()) + " KESTREL\n");
  caller = FolderLock{};  // the caller is gone; the handed descriptor still holds the folder
  EXPECT_EQ(FolderLock::take(dir.path(), "KESTREL").status(), FolderLock::Status::Busy);

  // A record file handed where the lock should be: left alone, the lock taken anew.
  TempDir other;
  write_file(other.file("PLAYER.DBR"), "records");
  const int stranger = open(other.file("PLAYER.DBR").c_str(), O_RDWR | O_CLOEXEC);
  {
    FolderLock fresh = FolderLock::adopt(stranger, other.path(), "KESTREL");
    EXPECT_EQ(fresh.status(), FolderLock::Status::Held);
    EXPECT_NE(fresh.fd(), stranger);
  }
  EXPECT_NE(fcntl(stranger, F_GETFD), -1);  // still open: not the lock's to close
  EXPECT_EQ(read_file(other.file("PLAYER.DBR")), "records");
  close(stranger);
#endif
}

}  // namespace
