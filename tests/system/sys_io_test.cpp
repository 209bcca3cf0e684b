// The file system seam: installing a test file system, interrupted calls retried,
// partial transfers continued.

#include "system/sys_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace {

using sys::FileSystem;
using sys::PassThroughFileSystem;
using sys::ScopedFileSystem;

// Moves at most 3 bytes a call and fails every other call with EINTR.
class ChoppyFileSystem : public PassThroughFileSystem {
 public:
  using PassThroughFileSystem::PassThroughFileSystem;
  // Counts the calls of the four overrides together; lseek and close are not overridden and do not
  // count.
  int calls = 0;

  // Opening moves no bytes, so it can only be interrupted, not shortened.
  int open(const std::string& path, int flags, mode_t mode) override {
    if (interrupt()) return -1;
    return inner().open(path, flags, mode);
  }
  ssize_t read(int fd, void* buf, std::size_t count) override {
    if (interrupt()) return -1;
    return inner().read(fd, buf, std::min<std::size_t>(count, 3));
  }
  ssize_t write(int fd, const void* buf, std::size_t count) override {
    if (interrupt()) return -1;
    return inner().write(fd, buf, std::min<std::size_t>(count, 3));
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
    if (interrupt()) return -1;
    return inner().pwrite(fd, buf, std::min<std::size_t>(count, 3), offset);
  }

 private:
  // Odd calls fail and even calls pass, starting with a failure: call 1 gives EINTR, call 2 goes
  // through. A caller that retries once after each EINTR therefore always gets on. errno is set
  // only on the failing path.
  bool interrupt() {
    if (++calls % 2 == 0) return false;
    errno = EINTR;
    return true;
  }
};

// Writes up to a byte budget, then reports a full disk.
class FullDisk : public PassThroughFileSystem {
 public:
  FullDisk(FileSystem& inner, std::size_t room) : PassThroughFileSystem(inner), room_(room) {}
  // Only positioned writes are limited; open and plain write pass through without touching the
  // budget.
  ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
    if (room_ == 0) {
      errno = ENOSPC;
      return -1;
    }
    // The call that crosses the limit is shortened, not refused. With room 5 and 10 bytes asked, 5
    // are written, and the full disk shows only on the next call.
    const std::size_t n = std::min(count, room_);
    room_ -= n;
    return inner().pwrite(fd, buf, n, offset);
  }

 private:
  std::size_t room_;
};

// Reads with the host's own calls, so an installed test file system neither distorts the result
// nor counts the call. One read of at most 4096 bytes is enough for these small files; a failed
// read gives an empty string.
std::string contents(const std::string& path) {
  std::string s(4096, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY);
  const ssize_t n = ::read(fd, s.data(), s.size());
  ::close(fd);
  s.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return s;
}

TEST(SysIo, GuardInstallsAndRestoresNested) {
  FileSystem& real = sys::real_file_system();
  // Holds only if no earlier test in this process left a file system installed. Addresses are
  // compared, since the question is which object is in use.
  EXPECT_EQ(&sys::file_system(), &real);
  ChoppyFileSystem outer(real);
  {
    ScopedFileSystem g1(outer);
    ChoppyFileSystem inner(outer);
    {
      ScopedFileSystem g2(inner);
      EXPECT_EQ(&sys::file_system(), &inner);
    }
    // Leaving the inner scope must bring back the previous file system, not the real one.
    EXPECT_EQ(&sys::file_system(), &outer);
  }
  EXPECT_EQ(&sys::file_system(), &real);
}

TEST(SysIo, InterruptedAndShortCallsAreRetriedToTheEnd) {
  testing_support::TempDir dir;
  const std::string path = dir.file("A.BIN");
  const std::string text = "0123456789ABCDEFGHIJ";
  ChoppyFileSystem choppy(sys::real_file_system());
  ScopedFileSystem guard(choppy);

  // The very first call is interrupted, so a valid descriptor already proves that open is retried.
  const int fd = sys::open(path, O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const auto w = sys::write_all(fd, text.data(), text.size());
  EXPECT_EQ(w.done, text.size());
  EXPECT_EQ(w.error, 0);
  EXPECT_EQ(contents(path), text);

  ASSERT_EQ(sys::lseek(fd, 0, SEEK_SET), 0);
  // Ten more bytes are asked for than the file holds, so the read must go on until it meets end of
  // file.
  std::string back(30, '.');
  const auto r = sys::read_full(fd, back.data(), back.size());
  EXPECT_EQ(r.done, text.size());  // stopped by end of file, not by the short reads
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(back.substr(0, text.size()), text);

  // Offsets 4 to 11 are replaced, so the text resumes at C, offset 12. The earlier read left the
  // position at the end, and the explicit offset must win over it.
  const auto p = sys::pwrite_all(fd, "xyzxyzxy", 8, 4);
  EXPECT_EQ(p.done, 8u);
  EXPECT_EQ(contents(path), "0123xyzxyzxyCDEFGHIJ");
  sys::close(fd);
  // Guards against the test passing without the choppy file system. Writing 20 bytes at 3 a call
  // takes at least 7 moves, each after an interrupted one, which is 14 calls already.
  EXPECT_GT(choppy.calls, 10);
}

TEST(SysIo, FailureAfterPartialWriteReportsBytesAndErrno) {
  testing_support::TempDir dir;
  const std::string path = dir.file("B.BIN");
  FullDisk full(sys::real_file_system(), 5);
  ScopedFileSystem guard(full);
  const int fd = sys::open(path, O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The first call writes 5 bytes and the second meets the full disk, so the result must carry the
  // count and the errno together.
  const auto r = sys::pwrite_all(fd, "0123456789", 10, 0);
  EXPECT_EQ(r.done, 5u);
  EXPECT_EQ(r.error, ENOSPC);
  EXPECT_EQ(contents(path), "01234");
  sys::close(fd);
}

TEST(SysIo, ListDirLeavesOutDotEntries) {
  testing_support::TempDir dir;
  ::close(::open(dir.file("X").c_str(), O_CREAT | O_WRONLY, 0644));
  // The old entry must be gone afterwards: the list is replaced, not added to.
  std::vector<std::string> names{"stale"};
  ASSERT_EQ(sys::list_dir(dir.path(), names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"X"});
  EXPECT_EQ(sys::list_dir(dir.file("none"), names), -1);
  EXPECT_EQ(errno, ENOENT);
}

// The one open of the program and its tools: only regular files, never a wait.
TEST(SysIo, OpenFileRefusesWhatIsNoRegularFileWithoutWaiting) {
  testing_support::TempDir dir;
  testing_support::write_file(dir.file("plain"), "x");
  // Nobody opens the other end, so an ordinary blocking open of this FIFO would hang the test.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("plain", dir.file("link").c_str()), 0);
  ASSERT_EQ(symlink("not-there", dir.file("dangling").c_str()), 0);
  const struct {
    const char* name;
    int flags;
    int error;  // 0: opened
  } cases[] = {
      {"plain", O_RDWR, 0},
      {"link", O_RDONLY, 0},  // the suite's files may be links
      {"link", O_RDONLY | O_NOFOLLOW, ELOOP},
      {"dangling", O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, ELOOP},
      {"fifo", O_RDONLY, EINVAL},
      {"fifo", O_WRONLY, EINVAL},  // no reader: the host says ENXIO
      {".", O_RDONLY, EISDIR},
      {"/dev/null", O_RDONLY, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
    // Names starting with a slash are used as they are; the rest are taken inside the temporary
    // directory.
    const std::string path = c.name[0] == '/' ? c.name : dir.file(c.name);
    const int fd = sys::open_file(path, c.flags | O_CLOEXEC, 0600);
    // errno is read straight after the open, before another call can change it, and counts only
    // when the open failed.
    EXPECT_EQ(fd < 0 ? errno : 0, c.error);
    if (fd >= 0) sys::close(fd);
  }
  // Creating through the dangling link would have made its target.
  EXPECT_FALSE(std::filesystem::exists(dir.file("not-there")));
}

// Inside a folder of the program's own nothing is reached through a link.
TEST(SysIo, AFolderRefusesLinksInItAndInItsPlace) {
  testing_support::TempDir dir;
  testing_support::TempDir outside;
  std::filesystem::create_directory(dir.file("own"));
  testing_support::write_file(outside.file("kept"), "k");
  std::filesystem::create_directory_symlink(outside.path(), dir.file("linked"));
  std::filesystem::create_symlink(outside.file("kept"), dir.file("own/file"));
  std::filesystem::create_directory_symlink(outside.path(), dir.file("own/sub"));

  sys::Folder folder;
  // The final name itself is a link, so it is refused although it leads to a real folder. The same
  // object is then opened again, so a failed open must leave it usable.
  EXPECT_EQ(folder.open(dir.file("linked")), ELOOP);
  ASSERT_EQ(folder.open(dir.file("own")), 0);
  EXPECT_LT(sys::open_in(folder, "file", O_RDONLY), 0);
  EXPECT_EQ(errno, ELOOP);
  sys::Folder sub;
  EXPECT_EQ(sub.open_in(folder, "sub"), ELOOP);
  // Removing a link removes the link, never what it points to.
  EXPECT_EQ(sys::unlink_in(folder, "file"), 0);
  EXPECT_EQ(testing_support::read_file(outside.file("kept")), "k");
  // A rename never replaces what is there.
  ASSERT_EQ(sys::mkdir_in(folder, "a", 0700), 0);
  // The target name is taken by a link to a folder, and even that is enough to refuse the rename.
  ASSERT_EQ(sys::rename_in(folder, "a", folder, "sub"), -1);
  EXPECT_EQ(errno, EEXIST);
}

}  // namespace
