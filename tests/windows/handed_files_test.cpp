// Open files handed to a started program by handle, and taken over from a calling one.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/fixtures.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"
#include "system/win32/wide.h"

namespace {

// A failed query also gives false, so a false result alone does not show that the handle is open.
bool inheritable(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

HANDLE handle_of(long long number) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(number));
}

long long number_of(HANDLE h) { return static_cast<long long>(reinterpret_cast<std::intptr_t>(h)); }

TEST(HandedFiles, AFilesHandleIsHandedOnAndTakenBackAsADescriptor) {
  testing_support::TempDir dir;
  testing_support::write_file(dir.file("TEAMS.DBR"), "CUBS    BEARS   ");
  const int fd = sys::open_file(dir.file("TEAMS.DBR"), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 3);
  EXPECT_EQ(sys::handed_by(), sys::HandedBy::Handle);
  const long long number = sys::handed_number(fd);
  ASSERT_GT(number, 0);
  // O_CLOEXEC above makes the handle start out uninheritable; hand_to_children then changes the
  // flag on this same handle.
  EXPECT_FALSE(inheritable(handle_of(number)));
  ASSERT_EQ(sys::hand_to_children(fd, true), 0);
  EXPECT_TRUE(inheritable(handle_of(number)));

  // As a started program takes it: a descriptor of its own, kept from its children.
  const int taken = sys::take_handed(number);
  ASSERT_GE(taken, 3);
  EXPECT_NE(taken, fd);
  EXPECT_FALSE(inheritable(handle_of(number)));
  char record[8] = {};
  // Offset 8 is the second 8-byte record of the 16-byte file, so the text read must be the second
  // name, padding included.
  EXPECT_EQ(sys::pread_full(taken, record, sizeof record, 8).done, sizeof record);
  EXPECT_EQ(std::string(record, sizeof record), "BEARS   ");
  EXPECT_EQ(sys::handed_number(taken), number);
  sys::close(taken);  // the one handle: the first descriptor is left without it
  EXPECT_EQ(sys::handed_number(fd + 1000), -1);
}

TEST(HandedFiles, NumbersThatNameNoDiskFileAreRefused) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  testing_support::TempDir dir;
  testing_support::write_file(dir.file("GONE.DBR"), "x");
  const int gone = sys::open_file(dir.file("GONE.DBR"), O_RDONLY);
  // The number is read while the file is open, and the file is closed after the pipe and the event
  // exist, so neither of them can have been given the freed handle value.
  const long long closed = sys::handed_number(gone);
  sys::close(gone);
  const struct {
    const char* what;
    long long number;
  } cases[] = {
      {"none", -1},
      {"zero", 0},
      {"past 32 bits", 0x80000000LL},
      {"a pipe", number_of(read_end)},
      {"an event", number_of(event)},
      {"a closed file's", closed},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that an EBADF left by the one before cannot pass for this one's.
    errno = 0;
    EXPECT_EQ(sys::take_handed(c.number), -1) << c.what;
    EXPECT_EQ(errno, EBADF) << c.what;
  }
  // The handles were refused, not taken over, so they are still the test's to close.
  CloseHandle(read_end);
  CloseHandle(write_end);
  CloseHandle(event);
}

// A handle opened for appending only writes every record at the end of the file, however
// its descriptor's offset is set: the hand-over refuses such a record file.
TEST(HandedFiles, AHandedHandleTellsHowItWasOpened) {
  testing_support::TempDir dir;
  testing_support::write_file(dir.file("TEAMS.DBR"), "CUBS    BEARS   ");
  const std::wstring path = sys::win32::widen(dir.file("TEAMS.DBR"));
  const struct {
    const char* what;
    DWORD access;
    int flags;
  } cases[] = {
      {"reading and writing", GENERIC_READ | GENERIC_WRITE, O_RDWR},
      {"reading only", GENERIC_READ, O_RDONLY},
      {"reading and appending", FILE_READ_DATA | FILE_APPEND_DATA, O_RDWR | O_APPEND},
  };
  for (const auto& c : cases) {
    const HANDLE h = CreateFileW(path.c_str(), c.access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.what;
    const int fd = sys::take_handed(number_of(h));
    ASSERT_GE(fd, 3) << c.what;
    EXPECT_EQ(sys::access_flags(fd), c.flags) << c.what;
    sys::close(fd);  // closes the handle with it
  }
  EXPECT_EQ(sys::access_flags(1000), -1);
}

}  // namespace
