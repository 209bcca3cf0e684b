// The file seam on the Win32 file API: positioned transfers, sharing, replacement,
// folders and DOS paths as Windows reads them.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "system/dos_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace {

using testing_support::TempDir;

// Runs the file seam against real files in a temporary folder, a new one for each test. The tests
// cover transfers at a given offset, sharing with another handle, file identity, temporary names,
// folders and DOS paths. Most calls report failure by a negative result with the cause in errno,
// but the transfer helpers return a count and an error together, and opening a folder returns the
// error number itself. Within a test the steps build on one another, so the files, names and open
// descriptors left by one step are what the next one relies on.
TEST(WindowsFiles, PositionedReadsAndWritesLeaveThePositionAlone) {
  TempDir dir;
  sys::UniqueFd fd(sys::open_file(dir.file("R.DBR"), O_RDWR | O_CREAT, 0600));
  ASSERT_GE(fd.get(), 0);
  ASSERT_EQ(sys::write_all(fd.get(), "0123456789", 10).error, 0);
  // The file holds 10 bytes, so writing 2 at offset 20 leaves a gap of 10 and makes the size 22,
  // which the later checks count on.
  ASSERT_EQ(sys::pwrite_all(fd.get(), "AB", 2, 20).error, 0) << "past the end: a gap";
  // Still 10, where the plain write ended: the positioned write at 20 must not have moved it.
  EXPECT_EQ(sys::lseek(fd.get(), 0, SEEK_CUR), 10);
  char buf[4] = {};
  EXPECT_EQ(sys::pread_full(fd.get(), buf, 3, 4).done, 3u);
  EXPECT_EQ(std::string(buf, 3), "456");
  // Only the byte at offset 21 is left of the 22, so a short count marks the end of the file and
  // is not an error.
  EXPECT_EQ(sys::pread_full(fd.get(), buf, 4, 21).done, 1u) << "end of file";
  EXPECT_EQ(sys::pread_full(fd.get(), buf, 4, 100).done, 0u);
  struct stat st {};
  ASSERT_EQ(sys::fstat(fd.get(), &st), 0);
  EXPECT_EQ(st.st_size, 22);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  ASSERT_EQ(sys::ftruncate(fd.get(), 5), 0);
  ASSERT_EQ(sys::fstat(fd.get(), &st), 0);
  EXPECT_EQ(st.st_size, 5);
  EXPECT_EQ(sys::fsync(fd.get()), 0);
}

TEST(WindowsFiles, AnOpenFileCanBeReadByAnotherProgramAndReplaced) {
  TempDir dir;
  testing_support::write_file(dir.file("A.DBR"), "old");
  testing_support::write_file(dir.file("A.NEW"), "new");
  sys::UniqueFd held(sys::open_file(dir.file("A.DBR"), O_RDWR));
  ASSERT_GE(held.get(), 0);
  // Another program reading the file while it is open here.
  const std::string path = dir.file("A.DBR");
  // Widening character by character is right only for ASCII paths.
  const std::wstring wide(path.begin(), path.end());
  // The other side must offer write sharing as well, since the file is already open for writing
  // here; without it Windows refuses the open with a sharing violation.
  const HANDLE other = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(other);
  // Both handles are closed by now, so the rename is tested on a target that exists but is not in
  // use.
  held.close_now();
  ASSERT_EQ(sys::rename(dir.file("A.NEW"), dir.file("A.DBR")), 0) << errno;
  EXPECT_EQ(testing_support::read_file(dir.file("A.DBR")), "new");
}

// The suite tells its files apart by device and file number (a record file handed on,
// the folder's lock, an export that would overwrite a data file).
TEST(WindowsFiles, OneFileUnderEveryNameAndNoTwoFilesAlike) {
  TempDir dir;
  // All the files hold the same single byte, so neither size nor content can tell them apart. With
  // 300 of them, a file number cut down to one byte would have to repeat.
  constexpr int kFiles = 300;
  std::vector<struct stat> files(kFiles);
  for (int k = 0; k < kFiles; ++k) {
    const std::string name = dir.file("F" + std::to_string(k) + ".DBR");
    testing_support::write_file(name, "x");
    ASSERT_EQ(sys::stat(name, &files[static_cast<std::size_t>(k)]), 0);
  }
  for (int a = 0; a < kFiles; ++a)
    for (int b = a + 1; b < kFiles; ++b)
      ASSERT_FALSE(
          sys::same_file(files[static_cast<std::size_t>(a)], files[static_cast<std::size_t>(b)]))
          << a << " and " << b;
  const std::string first = dir.file("F0.DBR");
  const std::string link = dir.file("LINK.DBR");
  // A hard link is a second directory entry for the same file. The temporary folder must be on a
  // volume that supports them, such as NTFS.
  ASSERT_TRUE(CreateHardLinkW(std::wstring(link.begin(), link.end()).c_str(),
                              std::wstring(first.begin(), first.end()).c_str(), nullptr))
      << GetLastError();
  // The name is in lower case on purpose: a different spelling must still lead to the same file.
  sys::UniqueFd open(sys::open_file(dir.file("f0.dbr"), O_RDONLY));
  ASSERT_GE(open.get(), 0);
  struct stat by_fd {};
  struct stat by_link {};
  ASSERT_EQ(sys::fstat(open.get(), &by_fd), 0);
  ASSERT_EQ(sys::stat(link, &by_link), 0);
  EXPECT_TRUE(sys::same_file(by_fd, files[0])) << "the open file and its name";
  EXPECT_TRUE(sys::same_file(by_link, files[0])) << "a second name of the file";
  EXPECT_FALSE(sys::same_file(by_link, files[1]));
}

// The run-time's own mkstemp knows nothing of the seam's descriptors: the seam makes the
// name itself.
TEST(WindowsFiles, MkstempMakesANewNameEachTimeAndOpensIt) {
  TempDir dir;
  const std::string pattern = dir.file("STATE-XXXXXX");
  // The call writes the name it made back into its argument, so each call gets its own copy of the
  // pattern.
  std::string first = pattern;
  std::string second = pattern;
  sys::UniqueFd a(sys::mkstemp(first));
  sys::UniqueFd b(sys::mkstemp(second));
  ASSERT_GE(a.get(), 0) << errno;
  ASSERT_GE(b.get(), 0) << errno;
  // Only the six X characters at the end may change; the folder and the prefix stay as given.
  EXPECT_EQ(first.substr(0, pattern.size() - 6), dir.file("STATE-"));
  EXPECT_EQ(first.size(), pattern.size());
  EXPECT_NE(first, pattern);
  EXPECT_NE(first, second);
  ASSERT_EQ(sys::write_all(a.get(), "state", 5).error, 0);
  a.close_now();
  EXPECT_EQ(testing_support::read_file(first), "state");
  std::string no_pattern = dir.file("STATE");
  EXPECT_EQ(sys::mkstemp(no_pattern), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST(WindowsFiles, FoldersListRenameAndRefuseWhatTheyAreNot) {
  TempDir dir;
  sys::Folder root;
  ASSERT_EQ(root.open(dir.path()), 0);
  ASSERT_EQ(sys::mkdir_in(root, "PART", 0700), 0);
  sys::Folder part;
  ASSERT_EQ(part.open_in(root, "PART"), 0);
  sys::UniqueFd inside(sys::open_in(part, "F.TXT", O_WRONLY | O_CREAT | O_EXCL, 0600));
  ASSERT_GE(inside.get(), 0);
  EXPECT_LT(sys::open_in(part, "F.TXT", O_WRONLY | O_CREAT | O_EXCL, 0600), 0);
  EXPECT_EQ(errno, EEXIST);
  // With the file inside closed, the folder's own handle is the only one open on PART during the
  // rename.
  inside.close_now();
  // The open folder does not keep it from being renamed.
  ASSERT_EQ(sys::rename_in(root, "PART", root, "DONE"), 0) << errno;
  ASSERT_EQ(sys::mkdir_in(root, "OTHER", 0700), 0);
  EXPECT_NE(sys::rename_in(root, "DONE", root, "OTHER"), 0) << "never replaces";
  std::vector<std::string> names;
  ASSERT_EQ(sys::list_dir(root, names), 0);
  // The listing's order is not relied on, hence the sort.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DONE", "OTHER"}));
  EXPECT_LT(sys::open_file(dir.file("DONE"), O_RDONLY), 0);
  EXPECT_EQ(errno, EISDIR);
  // Opened for reading as a file, a folder is one as on Unix: no transfers, no hold on it.
  {
    // The plain open accepts a folder for reading, unlike open_file just above, which refuses the
    // same one with EISDIR.
    sys::UniqueFd as_file(sys::open(dir.file("DONE"), O_RDONLY));
    ASSERT_GE(as_file.get(), 0) << errno;
    char first = 0;
    EXPECT_LT(sys::file_system().read(as_file.get(), &first, 1), 0);
    EXPECT_EQ(errno, EISDIR);
    struct stat st {};
    ASSERT_EQ(sys::fstat(as_file.get(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(sys::rename_in(root, "DONE", root, "DONE2"), 0) << errno;
    // The old name is put back because the checks below look for DONE.
    EXPECT_EQ(sys::rename_in(root, "DONE2", root, "DONE"), 0) << errno;
  }
  // Asking to create turns the folder into an error even for reading. With O_EXCL the name being
  // taken counts first, so the error is EEXIST and not EISDIR.
  for (const int create : {O_CREAT, O_CREAT | O_EXCL}) {
    EXPECT_LT(sys::open(dir.file("DONE"), O_RDONLY | create, 0600), 0);
    EXPECT_EQ(errno, create == O_CREAT ? EISDIR : EEXIST);
  }
  sys::Folder not_folder;
  testing_support::write_file(dir.file("PLAIN"), "x");
  EXPECT_EQ(not_folder.open(dir.file("PLAIN")), ENOTDIR);
  EXPECT_LT(sys::open_file(dir.file("MISSING"), O_RDONLY), 0);
  EXPECT_EQ(errno, ENOENT);
  // A transfer of no bytes succeeds even with a number that is no descriptor and a null buffer;
  // asking for one byte from the same number gives EBADF.
  EXPECT_EQ(sys::read_full(99999, nullptr, 0).error, 0);
  char byte = 0;
  EXPECT_LT(sys::file_system().read(99999, &byte, 1), 0);
  EXPECT_EQ(errno, EBADF);
}

TEST(WindowsFiles, DosPathsKeepTheirDriveAndNamesAreCaseBlind) {
  EXPECT_EQ(sys::host_path("C:\\LEAGUE\\CHARTER.DBR"), "C:\\LEAGUE\\CHARTER.DBR");
  // The length of 10 is given because the literal would otherwise end at its zero byte. The path
  // is cut at that byte, as a DOS name would be.
  EXPECT_EQ(sys::host_path(std::string_view("DATA\\\0junk", 10)), "DATA\\");
  // Both kinds of slash count as separators, and the last one wins: the slash is at 9, the
  // backslash at 11.
  EXPECT_EQ(sys::last_separator("C:\\LEAGUE/X\\KS.INI"), 11u);
  EXPECT_EQ(sys::last_separator("KS.INI"), std::string::npos);
  TempDir dir;
  testing_support::write_file(dir.file("Charter.Dbr"), "c");
  sys::UniqueFd fd(sys::open_file(sys::host_path(dir.path() + "\\CHARTER.DBR"), O_RDONLY));
  EXPECT_GE(fd.get(), 0);
}

}  // namespace
