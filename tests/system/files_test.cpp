// The byte-block file services and their file error codes.

#include "system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "system/sys_io.h"

namespace {

using namespace sys;

// Checks the DOS-style block file calls against real files in a temporary directory. The fixture
// fills each file with bytes equal to their offsets, so a byte read back shows where it came from.
// A test opens such a file for a handle, moves blocks through it and looks at both results of a
// call, the count done and the error code. Host failures come from a file system installed over
// the real one that lets a set number of bytes through before it fails. The errno tables are
// checked on their own, without files.
class Files : public ::testing::Test {
 protected:
  // A file of n bytes 0, 1, 2, ... under the temporary directory.
  std::string make(const std::string& name, int n, mode_t mode = 0644) {
    const std::string path = dir.file(name);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    // Values wrap after 255, so an offset can be told from its byte only in files of up to 256
    // bytes.
    for (int i = 0; i < n; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
    // An EXPECT, because the fatal ASSERT forms cannot be used in a function that returns a value.
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), n);
    ::close(fd);
    return path;
  }
  // Both results start at -7, so an error code that FOPEN left unset shows up as a failure too.
  // The check is not fatal: after a failed open the caller goes on with whatever handle holds. The
  // caller closes the handle.
  int open_ok(const std::string& path, int access) {
    int handle = -7, error = -7;
    FOPEN(path, access, 0, handle, error);
    EXPECT_EQ(error, 0) << path;
    return handle;
  }
  testing_support::TempDir dir;
};

TEST_F(Files, FileExists) {
  const std::string ro = make("RO.DAT", 3, 0444);
  ::mkdir(dir.file("SUB").c_str(), 0755);
  EXPECT_EQ(FILEEXISTS(""), 0);
  // Existence is answered as -1, not 1, and a file without write permission counts as well.
  EXPECT_EQ(FILEEXISTS(ro), -1);
  EXPECT_EQ(FILEEXISTS(dir.path() + "\\ro.dat"), -1);  // DOS names are case-blind
  EXPECT_EQ(FILEEXISTS(dir.file("SUB")), 0);           // a directory is not a file
  EXPECT_EQ(FILEEXISTS(dir.file("NONE.DAT")), 0);
  ::mkfifo(dir.file("PIPE").c_str(), 0644);
  EXPECT_EQ(FILEEXISTS(dir.file("PIPE")), 0);  // and never waits on a FIFO
}

TEST_F(Files, LongHostPathsAreUsedWholeAndOverlongOnesRefused) {
  // A path far beyond the 79 characters of a DOS name opens the file it names.
  const std::string folder = dir.file(std::string(120, 'D'));
  ::mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/PLAYER.DBR";
  testing_support::write_file(path, "x");
  EXPECT_EQ(FILEEXISTS(path), -1);
  // Cut to 79 it would have named another file; cut at all it still could.
  testing_support::write_file(path.substr(0, 79), "other");
  int handle = -7, error = -7;
  FOPEN(path, kAccessRead, 0, handle, error);
  ASSERT_EQ(error, 0);
  // The size tells the two files apart: the whole path names one byte, the shortened one names the
  // five bytes of "other".
  EXPECT_EQ(FSIZE(handle), 1);
  FCLOSE(handle);
  // Adding kMaxFileName characters to a path that is not empty exceeds the limit however short the
  // temporary directory's name is.
  const std::string overlong = path + std::string(kMaxFileName, 'X');
  EXPECT_EQ(FILEEXISTS(overlong), 0);
  // Put back to -7 because the open above stored a real handle; only then does the last check
  // prove that the refused open left it alone.
  handle = -7;
  FOPEN(overlong, kAccessRead, 0, handle, error);
  EXPECT_EQ(error, kPathNotFound);
  EXPECT_EQ(handle, -7);
}

TEST_F(Files, OpenFailuresLeaveTheHandleAndGiveDosCodes) {
  make("F.DAT", 1);
  ::mkdir(dir.file("SUB").c_str(), 0755);
  // The rows separate a missing last name (file not found) from a missing or unusable folder on
  // the way (path not found). F.DAT/X belongs to the second kind, since a file stands where a
  // folder is needed. Access 3 is tried on a file that does exist, so only the access value can be
  // the cause.
  struct Case {
    std::string path;
    int access;
    int error;
  } cases[] = {
      {"", kAccessRead, kPathNotFound},
      {dir.file("MISSING.DAT"), kAccessRead, kFileNotFound},
      {dir.file("NODIR/F.DAT"), kAccessRead, kPathNotFound},
      {dir.file("F.DAT/X"), kAccessRead, kPathNotFound},
      {dir.file("SUB"), kAccessRead, kAccessDenied},
      {dir.file("SUB"), kAccessWrite, kAccessDenied},
      {dir.file("F.DAT"), 3, kInvalidAccess},
  };
  for (const auto& c : cases) {
    // 1234 stands for a handle the caller already had; a failed open must not overwrite it.
    int handle = 1234, error = -7;
    FOPEN(c.path, c.access, 0, handle, error);
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_EQ(handle, 1234) << c.path;
  }
}

TEST_F(Files, OpenUsesTheLowTwoAccessBitsAndClosesOnExec) {
  // The added 4 lies above the low two bits, so it must drop out and leave plain write access.
  const int h = open_ok(make("F.DAT", 4), 4 + kAccessWrite);
  EXPECT_EQ(::fcntl(h, F_GETFL) & O_ACCMODE, O_WRONLY);
  // Without this flag a program started by exec would inherit the open file.
  EXPECT_NE(::fcntl(h, F_GETFD) & FD_CLOEXEC, 0);
  FCLOSE(h);
}

TEST_F(Files, ReadCountsAndShortReads) {
  const int h = open_ok(make("SIXTY.DAT", 60), kAccessRead);
  // Neither 99 is a result these calls give here, so finding both unchanged proves that the empty
  // read returned early.
  int done = 99, error = 99;
  FREAD(h, {}, done, error);  // nothing asked: nothing touched
  EXPECT_EQ(done, 99);
  EXPECT_EQ(error, 99);

  // The filler 0xEE is 238, a value that does not occur in a file of bytes 0 to 59, so untouched
  // places stay recognisable.
  std::vector<std::uint8_t> block(10, 0xEE);
  FREAD(h, block, done, error);
  EXPECT_EQ(done, 10);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(block[9], 9);

  EXPECT_EQ(FSIZE(h), 60);  // the position stays where it was
  std::vector<std::uint8_t> rest(100, 0xEE);
  FREAD(h, rest, done, error);
  // Ten of the 60 bytes are gone, so a request for 100 gets the remaining 50, offsets 10 to 59,
  // and reports the shortfall as an error beside the valid count.
  EXPECT_EQ(done, 50);
  EXPECT_EQ(error, kFileShort);
  EXPECT_EQ(rest[0], 10);
  EXPECT_EQ(rest[49], 59);
  EXPECT_EQ(rest[50], 0xEE);  // the rest of the block is left as it was
  FCLOSE(h);
}

TEST_F(Files, ReadStrFillsTheTextKeepingItsLength) {
  const int h = open_ok(make("T.DAT", 5), kAccessRead);
  // The length of the string is the number of bytes asked for, here 3.
  std::string text(3, 'x');
  int done = 0, error = 0;
  FREADSTR(h, text, done, error);
  // The length is given because the text starts with a zero byte, which would otherwise end the
  // literal at once.
  EXPECT_EQ(text, std::string("\0\1\2", 3));
  EXPECT_EQ(error, 0);
  // Three of the five bytes are read, so asking for 4 yields the last 2 and leaves the final two x
  // as they were.
  text.assign(4, 'x');
  FREADSTR(h, text, done, error);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(error, kFileShort);
  EXPECT_EQ(text, std::string("\3\4xx", 4));
  std::string empty;
  done = error = 42;
  FREADSTR(h, empty, done, error);
  EXPECT_EQ(done, 42);
  EXPECT_EQ(error, 42);
  FCLOSE(h);
}

TEST_F(Files, WriteOverwritesAtThePositionWithoutShortening) {
  const std::string path = make("W.DAT", 8);
  const int h = open_ok(path, kAccessWrite);
  const std::vector<std::uint8_t> block{'A', 'B', 'C'};
  int done = 0, error = 7;
  FWRITE(h, block, done, error);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(error, 0);
  FCLOSE(h);
  // The first handle was opened for writing only, so reading back takes a second open, which also
  // starts at offset 0.
  const int r = open_ok(path, kAccessRead);
  EXPECT_EQ(FSIZE(r), 8);
  std::string back(8, '\0');
  FREADSTR(r, back, done, error);
  // Bytes 3 to 7 survive, which shows that opening for write does not empty the file.
  EXPECT_EQ(back, std::string("ABC\3\4\5\6\7", 8));
  FCLOSE(r);
}

TEST_F(Files, BadHandles) {
  const int h = open_ok(make("R.DAT", 4), kAccessRead);
  std::vector<std::uint8_t> block(2, 0);
  int done = 0, error = 0;
  FWRITE(h, block, done, error);  // a read-only handle
  EXPECT_EQ(error, kInvalidHandle);
  FCLOSE(h);
  // The closed number is used again on purpose. Nothing may be opened in between, since the host
  // could give the same number to the new file.
  FREAD(h, block, done, error);
  EXPECT_EQ(error, kInvalidHandle);
  // FSIZE has no error result, so a bad handle looks the same as an empty file.
  EXPECT_EQ(FSIZE(h), 0);
  EXPECT_EQ(FSIZE(-1), 0);
}

// Fails writes and reads with a given errno after letting a number of bytes through.
class FailingFileSystem : public sys::PassThroughFileSystem {
 public:
  FailingFileSystem(int err, std::size_t room)
      : PassThroughFileSystem(sys::real_file_system()), err_(err), room_(room) {}
  // Reads and writes draw on the same allowance; each hands its own call to pass(), which decides
  // how many bytes it may cover.
  ssize_t write(int fd, const void* buf, std::size_t count) override {
    return pass(count, [&](std::size_t n) { return inner().write(fd, buf, n); });
  }
  ssize_t read(int fd, void* buf, std::size_t count) override {
    return pass(count, [&](std::size_t n) { return inner().read(fd, buf, n); });
  }

 private:
  // Cuts a call down to the allowance left, and fails once that is used up. With room 4 and a
  // block of 10, the first call moves 4 bytes and the next returns -1 with the chosen errno.
  template <typename Call>
  ssize_t pass(std::size_t count, Call call) {
    if (room_ == 0) {
      errno = err_;
      return -1;
    }
    const std::size_t n = std::min(count, room_);
    // Charged by the bytes asked for, not by those moved, so a short transfer underneath still
    // uses up the room.
    room_ -= n;
    return call(n);
  }
  int err_;
  std::size_t room_;
};

TEST_F(Files, HostFailuresDuringTransfers) {
  // Twenty bytes are more than the block of 10, so end of file cannot be what stops a read here.
  const std::string path = make("X.DAT", 20);
  struct Case {
    int err;
    std::size_t room;
    bool write;
    int done;
    int error;
  } cases[] = {
      {ENOSPC, 4, true, 4, kFileShort},  // a full disk is a short write
      {EDQUOT, 0, true, 0, kFileShort},   {EIO, 0, true, 0, kDriveNotReady},
      {EIO, 3, false, 3, kDriveNotReady}, {ENXIO, 0, false, 0, kDriveNotReady},
  };
  for (const auto& c : cases) {
    const int h = open_ok(path, kAccessReadWrite);
    FailingFileSystem failing(c.err, c.room);
    // Declared after the file system it installs, so it is destroyed first and the installed
    // object outlives its use.
    sys::ScopedFileSystem guard(failing);
    std::vector<std::uint8_t> block(10, 'Z');
    int done = -9, error = -9;
    if (c.write) {
      FWRITE(h, block, done, error);
    } else {
      FREAD(h, block, done, error);
    }
    // The bytes moved before the failure are still counted: room 3 with EIO gives 3 done along
    // with the error.
    EXPECT_EQ(done, c.done) << c.err;
    EXPECT_EQ(error, c.error) << c.err;
    FCLOSE(h);
  }
}

TEST(FileErrors, ErrnoToCodes) {
  // The two code sets are separate, and the runtime one is often finer: EINVAL, EXDEV, ENOMEM and
  // ETIMEDOUT share file error 12 but give 75, 74, 7 and 57.
  struct Case {
    int err;
    int file_error;
    int runtime_error;
  } cases[] = {
      {ENOENT, 2, 53},  {ENOTDIR, 3, 76},    {ENAMETOOLONG, 3, 64}, {EMFILE, 4, 67},
      {ENFILE, 4, 67},  {EACCES, 5, 70},     {EPERM, 5, 70},        {EROFS, 5, 70},
      {EISDIR, 5, 75},  {EBADF, 6, 52},      {EINVAL, 12, 75},      {EIO, 21, 57},
      {ENOSPC, -1, 61}, {EFBIG, -1, 61},     {ENOMEDIUM, 21, 71},   {EXDEV, 12, 74},
      {ENOMEM, 12, 7},  {ETIMEDOUT, 12, 57},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_error_for_errno(c.err), c.file_error) << c.err;
    EXPECT_EQ(runtime_error_for_errno(c.err), c.runtime_error) << c.err;
  }
}

}  // namespace
