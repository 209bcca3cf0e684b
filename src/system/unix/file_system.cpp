// The host's own file system on Unix: one system call each.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "system/sys_io.h"

namespace sys {

namespace {

// The host's calls, one each.
class RealFileSystem final : public FileSystem {
 public:
  int open(const std::string& path, int flags, mode_t mode) override {
    return ::open(path.c_str(), flags, mode);
  }
  int close(int fd) override { return ::close(fd); }
  ssize_t read(int fd, void* buf, std::size_t count) override { return ::read(fd, buf, count); }
  ssize_t write(int fd, const void* buf, std::size_t count) override {
    return ::write(fd, buf, count);
  }
  ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override {
    return ::pread(fd, buf, count, offset);
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
    return ::pwrite(fd, buf, count, offset);
  }
  off_t lseek(int fd, off_t offset, int whence) override { return ::lseek(fd, offset, whence); }
  int fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
  int stat(const std::string& path, struct stat* st) override { return ::stat(path.c_str(), st); }
  int ftruncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
  int fsync(int fd) override { return ::fsync(fd); }
  int rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str());
  }
  int unlink(const std::string& path) override { return ::unlink(path.c_str()); }
  int list_dir(const std::string& path, std::vector<std::string>& names) override;
  int mkdir(const std::string& path, mode_t mode) override { return ::mkdir(path.c_str(), mode); }
  int rmdir(const std::string& path) override { return ::rmdir(path.c_str()); }
  int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int mkstemp(std::string& path) override { return ::mkstemp(path.data()); }
  int file_lock(int fd, int command, struct flock* lock) override {
    return ::fcntl(fd, command, lock);
  }
  int readlink(const std::string& path, std::string& target) override {
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size() - 1);
    if (n < 0) return -1;
    target.assign(text.data(), static_cast<std::size_t>(n));
    return 0;
  }
  int openat(const Folder& dir, const std::string& name, int flags, mode_t mode) override {
    return ::openat(dir.fd(), name.c_str(), flags, mode);
  }
  int fstatat(const Folder& dir, const std::string& name, struct stat* st, int flags) override {
    return ::fstatat(dir.fd(), name.c_str(), st, flags);
  }
  int unlinkat(const Folder& dir, const std::string& name, int flags) override {
    return ::unlinkat(dir.fd(), name.c_str(), flags);
  }
  int mkdirat(const Folder& dir, const std::string& name, mode_t mode) override {
    return ::mkdirat(dir.fd(), name.c_str(), mode);
  }
  int renameat(const Folder& from_dir, const std::string& from, const Folder& to_dir,
               const std::string& to, unsigned flags) override {
    const int rc = ::renameat2(from_dir.fd(), from.c_str(), to_dir.fd(), to.c_str(), flags);
    if (rc == 0 || errno != EINVAL || flags != RENAME_NOREPLACE) return rc;
    // A file system without the flag: the name is looked at first.
    struct stat st {};
    if (::fstatat(to_dir.fd(), to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      errno = EEXIST;
      return -1;
    }
    return ::renameat(from_dir.fd(), from.c_str(), to_dir.fd(), to.c_str());
  }
  int list_dir_at(const Folder& dir, std::vector<std::string>& names) override;
};

// The entries of an open directory stream.
int read_names(DIR* dir, std::vector<std::string>& names) {
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
    errno = 0;
  }
  return errno == 0 ? 0 : -1;
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

int RealFileSystem::list_dir(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return -1;
  return read_names(dir.get(), names);
}

// The stream takes a descriptor of its own, so the folder's stays open.
int RealFileSystem::list_dir_at(const Folder& dir, std::vector<std::string>& names) {
  names.clear();
  const int fd = ::openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::unique_ptr<DIR, DirCloser> stream(::fdopendir(fd));
  if (!stream) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return read_names(stream.get(), names);
}

}  // namespace

FileSystem& real_file_system() {
  static RealFileSystem real;
  return real;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

HandedBy handed_by() { return HandedBy::Descriptor; }

long long handed_number(int fd) { return ::fcntl(fd, F_GETFD) == -1 ? -1 : fd; }

int hand_to_children(int fd, bool handed) {
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags == -1) return -1;
  return ::fcntl(fd, F_SETFD, handed ? flags & ~FD_CLOEXEC : flags | FD_CLOEXEC);
}

int take_handed(long long number) {
  if (number < 0 || number > INT_MAX) {
    errno = EBADF;
    return -1;
  }
  const int fd = static_cast<int>(number);
  return hand_to_children(fd, false) == 0 ? fd : -1;
}

int access_flags(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags == -1 ? -1 : flags & (O_ACCMODE | O_APPEND);
}

}  // namespace sys
