// The data folder's lock: one holder at a time, who it is, and what is refused.

#include "system/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
