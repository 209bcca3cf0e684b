#pragma once
// The one way the program reaches the host's file system. Every file system call
// goes through the installed FileSystem: the real one by default, another one in
// tests (fault injection, short writes, interrupted calls).

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "system/shown_path.h"
#include "system/sys_flags.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace sys {

class Folder;

// One host call each, with the host's contract: -1 (or a negative count) and errno
// on failure, EINTR and short transfers passed up unchanged. The wrappers below
// retry and continue; an implementation only has to behave like the host.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int open(const std::string& path, int flags, mode_t mode) = 0;
  virtual int close(int fd) = 0;
  virtual ssize_t read(int fd, void* buf, std::size_t count) = 0;
  virtual ssize_t write(int fd, const void* buf, std::size_t count) = 0;
  virtual ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) = 0;
  virtual ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) = 0;
  virtual off_t lseek(int fd, off_t offset, int whence) = 0;
  virtual int fstat(int fd, struct stat* st) = 0;
  virtual int stat(const std::string& path, struct stat* st) = 0;
  virtual int ftruncate(int fd, off_t length) = 0;
  virtual int fsync(int fd) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  // The names in a directory, without "." and "..": 0, or -1 and errno.
  virtual int list_dir(const std::string& path, std::vector<std::string>& names) = 0;
  virtual int mkdir(const std::string& path, mode_t mode) = 0;
  virtual int rmdir(const std::string& path) = 0;
  virtual int fchmod(int fd, mode_t mode) = 0;
  // A new file of this user's only (mode 0600), open for reading and writing, named by
  // `path` with its last six characters (XXXXXX) replaced to make the name new: the
  // descriptor and the name made in `path`, or -1 and errno.
  virtual int mkstemp(std::string& path) = 0;
  // An open-file-description lock (F_OFD_SETLK, F_OFD_GETLK): the lock belongs to the
  // open file, goes with its descriptor across an exec and ends when the file is closed.
  virtual int file_lock(int fd, int command, struct flock* lock) = 0;
  // What a link points to: 0, or -1 and errno (EINVAL when the path is no link).
  virtual int readlink(const std::string& path, std::string& target) = 0;
  // The same calls relative to an open folder, as the host's *at calls take them
  // (AT_REMOVEDIR, AT_SYMLINK_NOFOLLOW, RENAME_NOREPLACE as flags).
  virtual int openat(const Folder& dir, const std::string& name, int flags, mode_t mode) = 0;
  virtual int fstatat(const Folder& dir, const std::string& name, struct stat* st, int flags) = 0;
  virtual int unlinkat(const Folder& dir, const std::string& name, int flags) = 0;
  virtual int mkdirat(const Folder& dir, const std::string& name, mode_t mode) = 0;
  virtual int renameat(const Folder& from_dir, const std::string& from, const Folder& to_dir,
                       const std::string& to, unsigned flags) = 0;
  virtual int list_dir_at(const Folder& dir, std::vector<std::string>& names) = 0;
};

// Forwards every call to another FileSystem; a test derives from it and overrides
// only the calls it wants to disturb.
class PassThroughFileSystem : public FileSystem {
 public:
  explicit PassThroughFileSystem(FileSystem& inner) : inner_(inner) {}
  int open(const std::string& path, int flags, mode_t mode) override;
  int close(int fd) override;
  ssize_t read(int fd, void* buf, std::size_t count) override;
  ssize_t write(int fd, const void* buf, std::size_t count) override;
  ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override;
  ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override;
  off_t lseek(int fd, off_t offset, int whence) override;
  int fstat(int fd, struct stat* st) override;
  int stat(const std::string& path, struct stat* st) override;
  int ftruncate(int fd, off_t length) override;
  int fsync(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int list_dir(const std::string& path, std::vector<std::string>& names) override;
  int mkdir(const std::string& path, mode_t mode) override;
  int rmdir(const std::string& path) override;
  int fchmod(int fd, mode_t mode) override;
  int mkstemp(std::string& path) override;
  int file_lock(int fd, int command, struct flock* lock) override;
  int readlink(const std::string& path, std::string& target) override;
  int openat(const Folder& dir, const std::string& name, int flags, mode_t mode) override;
  int fstatat(const Folder& dir, const std::string& name, struct stat* st, int flags) override;
  int unlinkat(const Folder& dir, const std::string& name, int flags) override;
  int mkdirat(const Folder& dir, const std::string& name, mode_t mode) override;
  int renameat(const Folder& from_dir, const std::string& from, const Folder& to_dir,
               const std::string& to, unsigned flags) override;
  int list_dir_at(const Folder& dir, std::vector<std::string>& names) override;

 protected:
  FileSystem& inner() { return inner_; }

 private:
  FileSystem& inner_;
};

// The host's own file system.
FileSystem& real_file_system();

// The file system every call below goes to.
FileSystem& file_system();

// Installs another file system for its lifetime and puts the previous one back.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& fs);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// The outcome of a whole transfer: bytes moved, and errno (0 when none) of the
// call that stopped it early.
struct IoResult {
  std::size_t done = 0;
  int error = 0;
};

// The calls the program makes. Interrupted calls are retried (close excepted: on
// this host a close interrupted by a signal has still closed the descriptor).
// Failures give -1 with errno set.
int open(const std::string& path, int flags, mode_t mode = 0);
int close(int fd);
off_t lseek(int fd, off_t offset, int whence);
int fstat(int fd, struct stat* st);
int stat(const std::string& path, struct stat* st);
int ftruncate(int fd, off_t length);
int fsync(int fd);
int rename(const std::string& from, const std::string& to);
int unlink(const std::string& path);
int list_dir(const std::string& path, std::vector<std::string>& names);
int mkdir(const std::string& path, mode_t mode);
int rmdir(const std::string& path);
int fchmod(int fd, mode_t mode);
int file_lock(int fd, int command, struct flock* lock);
int readlink(const std::string& path, std::string& target);
// The private temporary file of FileSystem::mkstemp; each try starts from the XXXXXX.
int mkstemp(std::string& path);

// The one way to open a file: opens without blocking (a FIFO never waits for its other
// end) and refuses anything but a regular file: EISDIR for a folder, EINVAL for any
// other kind (a FIFO, a device, a socket). With O_NOFOLLOW a link in the file's place
// is refused with ELOOP. The caller adds O_CLOEXEC where the file must not outlive an exec.
int open_file(const std::string& path, int flags, mode_t mode = 0);

// Whether two stat results are of one file (same device, same file number). On Windows
// the C run-time's inode is too narrow for the file index; the seam keeps the rest of
// it where the run-time has room and compares all of it.
bool same_file(const struct stat& a, const struct stat& b);

// Open files handed to a program this one starts, and taken over from the program that
// started this one. A started program knows them by descriptor on Unix and by handle on
// Windows (descriptors there are this process's own table).
enum class HandedBy { Descriptor, Handle };
HandedBy handed_by();

// The number a started program knows the descriptor's file by: the descriptor itself
// (Unix) or its handle (Windows); -1 (errno EBADF) when it is not open.
long long handed_number(int fd);

// Whether programs this one starts get the descriptor's file: Unix clears or sets its
// close-on-exec flag, Windows its handle's inheritance. 0, or -1 and errno.
int hand_to_children(int fd, bool handed);

// This process's descriptor for a number the calling program handed on, kept from
// programs this one starts: Unix the descriptor itself when it is open, Windows a new
// descriptor for the handle when it is a disk file's. -1 with errno EBADF otherwise.
int take_handed(long long number);

// How the descriptor's file was opened: its access mode (O_RDONLY, O_WRONLY or O_RDWR),
// with O_APPEND when every write goes to the end of the file whatever its offset. -1
// and errno when it is not open.
int access_flags(int fd);

// Why a file could not be opened, in words: the refusals above say what the name is
// ("not a regular file", "a symbolic link"), everything else as the host says it.
std::string open_error_text(int err);

// Reads until count bytes, end of file or an error.
IoResult read_full(int fd, void* buf, std::size_t count);
IoResult pread_full(int fd, void* buf, std::size_t count, off_t offset);

// Writes all count bytes, continuing after short writes, until done or an error.
IoResult write_all(int fd, const void* buf, std::size_t count);
IoResult pwrite_all(int fd, const void* buf, std::size_t count, off_t offset);

// A descriptor opened through the seam, closed when its owner goes.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the close's errno (0 when fine).
  int close_now() {
    const int rc = close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A folder of the program's own, open: every call below is relative to its
// descriptor, so nothing inside it is ever reached through a link. The path is the
// one it was opened by, for messages and for test file systems.
class Folder {
 public:
  Folder() = default;
  ~Folder() { reset(); }
  Folder(Folder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
  }
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The path of an entry, for messages: joined by the system's own separator.
  std::string path_of(const std::string& name) const { return in_folder(path_, name); }
  // The working directory, for calls on paths of their own.
  static const Folder& current();

  // Opens the folder at a path; a link in its place is refused with ELOOP, anything
  // else than a folder with ENOTDIR. 0 or the errno.
  int open(const std::string& path);
  // Opens the folder `name` inside `parent`, refused as above.
  int open_in(const Folder& parent, const std::string& name);

 private:
  explicit Folder(int fd) : fd_(fd) {}
  void reset();
  int fd_ = -1;
  std::string path_;
};

// A regular file inside the folder, opened as open_file does and never through a link
// (ELOOP); O_CLOEXEC is added.
int open_in(const Folder& dir, const std::string& name, int flags, mode_t mode = 0);
// The entry itself, a link not followed.
int lstat_in(const Folder& dir, const std::string& name, struct stat* st);
// Removes a file or link (a link itself, never what it points to).
int unlink_in(const Folder& dir, const std::string& name);
// Removes an empty folder.
int rmdir_in(const Folder& dir, const std::string& name);
int mkdir_in(const Folder& dir, const std::string& name, mode_t mode);
// Renames without replacing anything (EEXIST when `to` is taken).
int rename_in(const Folder& from_dir, const std::string& from, const Folder& to_dir,
              const std::string& to);
int list_dir(const Folder& dir, std::vector<std::string>& names);
// Flushes the folder's entries to disk.
int fsync(const Folder& dir);

}  // namespace sys
