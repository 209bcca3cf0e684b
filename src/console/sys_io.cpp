// The file system seam: the host's calls, the installed file system, and the
// wrappers that retry interrupted calls and finish partial transfers.

#include "console/sys_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace console::sys {

namespace {

// The host's calls, one each.
class RealFileSystem final : public FileSystem {
 public:
  // The host uses the mode only when the flags can create a file.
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
  int file_lock(int fd, int command, struct flock* lock) override { return ::fcntl(fd, command, lock); }
};

// Closes the directory stream on every way out of list_dir, including an exception from growing
// the list.
struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// Clears the list first, so a repeated call yields no duplicates. When reading fails midway the
// names found so far stay in it, and only the result tells that they are incomplete.
int RealFileSystem::list_dir(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return -1;
  // readdir returns null both at the end and on failure; only errno tells them apart, so it must
  // be zero before each call.
  errno = 0;
  while (const dirent* e = ::readdir(dir.get())) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
    // Storing the name may have changed errno, which would make the end of the directory look like
    // a failure.
    errno = 0;
  }
  return errno == 0 ? 0 : -1;
}

// Null stands for the real file system. Set only by ScopedFileSystem.
FileSystem* g_installed = nullptr;

// Runs a call again as long as a signal interrupted it.
template <typename Call>
auto retry(Call call) {
  for (;;) {
    // errno is read straight after the call, before anything else can change it. Any other failure
    // goes back to the caller with errno intact.
    auto r = call();
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Moves count bytes with step(bytes done so far, bytes left) until all are moved,
// a step moves nothing (end of file) or fails other than by interruption.
template <typename Step>
IoResult transfer(std::size_t count, Step step) {
  IoResult result;
  // With count 10 and a first step that moves 4, the next step is asked for (4, 6). A count of 0
  // makes no call at all.
  while (result.done < count) {
    const ssize_t n = step(result.done, count - result.done);
    if (n < 0) {
      // An interrupted step moved nothing, so the same step is simply asked for again.
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    // The error stays 0 here, so a caller recognises end of file by done being less than count.
    if (n == 0) break;
    result.done += static_cast<std::size_t>(n);
  }
  return result;
}

}  // namespace

// --- pass-through ---

int PassThroughFileSystem::open(const std::string& path, int flags, mode_t mode) {
  // Forwards to inner_, not to file_system(): while this object is the installed one, that would
  // lead straight back here without end.
  return inner_.open(path, flags, mode);
}
int PassThroughFileSystem::close(int fd) { return inner_.close(fd); }
ssize_t PassThroughFileSystem::read(int fd, void* buf, std::size_t count) {
  return inner_.read(fd, buf, count);
}
ssize_t PassThroughFileSystem::write(int fd, const void* buf, std::size_t count) {
  return inner_.write(fd, buf, count);
}
ssize_t PassThroughFileSystem::pread(int fd, void* buf, std::size_t count, off_t offset) {
  return inner_.pread(fd, buf, count, offset);
}
ssize_t PassThroughFileSystem::pwrite(int fd, const void* buf, std::size_t count, off_t offset) {
  return inner_.pwrite(fd, buf, count, offset);
}
off_t PassThroughFileSystem::lseek(int fd, off_t offset, int whence) {
  return inner_.lseek(fd, offset, whence);
}
int PassThroughFileSystem::fstat(int fd, struct stat* st) { return inner_.fstat(fd, st); }
int PassThroughFileSystem::stat(const std::string& path, struct stat* st) {
  return inner_.stat(path, st);
}
int PassThroughFileSystem::ftruncate(int fd, off_t length) { return inner_.ftruncate(fd, length); }
int PassThroughFileSystem::fsync(int fd) { return inner_.fsync(fd); }
int PassThroughFileSystem::rename(const std::string& from, const std::string& to) {
  return inner_.rename(from, to);
}
int PassThroughFileSystem::unlink(const std::string& path) { return inner_.unlink(path); }
int PassThroughFileSystem::list_dir(const std::string& path, std::vector<std::string>& names) {
  return inner_.list_dir(path, names);
}

int PassThroughFileSystem::mkdir(const std::string& path, mode_t mode) {
  return inner_.mkdir(path, mode);
}

int PassThroughFileSystem::rmdir(const std::string& path) { return inner_.rmdir(path); }

int PassThroughFileSystem::fchmod(int fd, mode_t mode) { return inner_.fchmod(fd, mode); }

int PassThroughFileSystem::file_lock(int fd, int command, struct flock* lock) {
  return inner_.file_lock(fd, command, lock);
}

// --- installation ---

FileSystem& real_file_system() {
  // Built on first use, so calls made while other statics are still being set up find it ready.
  static RealFileSystem real;
  return real;
}

// Looked up anew for each call, so an installation takes effect from the next call on.
FileSystem& file_system() { return g_installed != nullptr ? *g_installed : real_file_system(); }

// Remembers what was installed before, so scopes can nest. They must end in reverse order, and the
// file system must outlive its scope, since only its address is kept.
ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(g_installed) { g_installed = &fs; }

ScopedFileSystem::~ScopedFileSystem() { g_installed = previous_; }

// --- the program's calls ---

int open(const std::string& path, int flags, mode_t mode) {
  return retry([&] { return file_system().open(path, flags, mode); });
}

// Not repeated after an interruption: the number may already belong to a file another thread has
// just opened.
int close(int fd) { return file_system().close(fd); }

off_t lseek(int fd, off_t offset, int whence) {
  return retry([&] { return file_system().lseek(fd, offset, whence); });
}

int fstat(int fd, struct stat* st) {
  return retry([&] { return file_system().fstat(fd, st); });
}

int stat(const std::string& path, struct stat* st) {
  return retry([&] { return file_system().stat(path, st); });
}

int ftruncate(int fd, off_t length) {
  return retry([&] { return file_system().ftruncate(fd, length); });
}

int fsync(int fd) {
  return retry([&] { return file_system().fsync(fd); });
}

int rename(const std::string& from, const std::string& to) {
  return retry([&] { return file_system().rename(from, to); });
}

int unlink(const std::string& path) {
  return retry([&] { return file_system().unlink(path); });
}

int list_dir(const std::string& path, std::vector<std::string>& names) {
  // Each attempt lists the directory from the start, which relies on the implementation emptying
  // names first.
  return retry([&] { return file_system().list_dir(path, names); });
}

int mkdir(const std::string& path, mode_t mode) {
  return retry([&] { return file_system().mkdir(path, mode); });
}

int rmdir(const std::string& path) {
  return retry([&] { return file_system().rmdir(path); });
}

int fchmod(int fd, mode_t mode) {
  return retry([&] { return file_system().fchmod(fd, mode); });
}

int file_lock(int fd, int command, struct flock* lock) {
  // Only an interruption is retried; a conflicting lock makes F_OFD_SETLK fail at once and the
  // caller gets that errno.
  return retry([&] { return file_system().file_lock(fd, command, lock); });
}

// O_NOFOLLOW refuses a link, O_NONBLOCK keeps a FIFO from blocking the open.
int open_own_file(const std::string& path, int flags, mode_t mode) {
  // The added flags join the caller's own. O_NOFOLLOW looks only at the last part of the path;
  // links in the directories before it are still followed.
  const int fd = open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st{};
  // EINVAL also marks a successful fstat, to be settled by the type test below. Should fstat
  // itself fail with EINVAL, the zeroed st is no regular file and the open is still refused. The
  // qualified name is needed because the struct stat argument also brings in the host's ::fstat,
  // which would make the call ambiguous.
  const int err = console::sys::fstat(fd, &st) != 0 ? errno : EINVAL;
  if (err == EINVAL && S_ISREG(st.st_mode)) return fd;
  // The reason is kept in err because close may overwrite errno.
  close(fd);
  errno = err;
  return -1;
}

IoResult read_full(int fd, void* buf, std::size_t count) {
  auto* p = static_cast<char*>(buf);
  // Calls the file system directly, since transfer handles interruptions itself. The host advances
  // the file position, so only the buffer address moves here.
  return transfer(count, [&](std::size_t at, std::size_t n) {
    return file_system().read(fd, p + at, n);
  });
}

IoResult pread_full(int fd, void* buf, std::size_t count, off_t offset) {
  auto* p = static_cast<char*>(buf);
  // Buffer and file offset advance together: after 4 of 10 bytes at offset 100, the next call asks
  // for 6 at 104. The file position is not used or moved.
  return transfer(count, [&](std::size_t at, std::size_t n) {
    return file_system().pread(fd, p + at, n, offset + static_cast<off_t>(at));
  });
}

IoResult write_all(int fd, const void* buf, std::size_t count) {
  const auto* p = static_cast<const char*>(buf);
  // On failure the bytes counted in done are already written; nothing is undone.
  return transfer(count, [&](std::size_t at, std::size_t n) {
    return file_system().write(fd, p + at, n);
  });
}

IoResult pwrite_all(int fd, const void* buf, std::size_t count, off_t offset) {
  const auto* p = static_cast<const char*>(buf);
  // Every step names its own offset, so a short write is continued exactly where it stopped,
  // whatever the file position is.
  return transfer(count, [&](std::size_t at, std::size_t n) {
    return file_system().pwrite(fd, p + at, n, offset + static_cast<off_t>(at));
  });
}

}  // namespace console::sys
