#pragma once
// The one way the program reaches the host's file system. Every file system call
// goes through the installed FileSystem: the real one by default, another one in
// tests (fault injection, short writes, interrupted calls).

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace console::sys {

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
  // An open-file-description lock (F_OFD_SETLK, F_OFD_GETLK): the lock belongs to the
  // open file, goes with its descriptor across an exec and ends when the file is closed.
  virtual int file_lock(int fd, int command, struct flock* lock) = 0;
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
  int file_lock(int fd, int command, struct flock* lock) override;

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

// A file of the program's own, opened without following a link and without blocking
// on a FIFO: the descriptor of a regular file, or -1 with errno (ELOOP for a link,
// EINVAL for anything else that is not a regular file). O_CLOEXEC is added.
int open_own_file(const std::string& path, int flags, mode_t mode = 0);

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

}  // namespace console::sys
