// The file system seam: the installed file system, and the
// wrappers that retry interrupted calls and finish partial transfers.

#include "system/sys_io.h"

#include <cerrno>
#include <cstring>

#include "system/sys_flags.h"

namespace sys {

namespace {

// Not owned, and null while the real file system is in use. It is a plain pointer without a lock,
// so it may change only while no other thread makes calls through it.
FileSystem* g_installed = nullptr;

// Runs a call again as long as a signal interrupted it.
template <typename Call>
auto retry(Call call) {
  for (;;) {
    auto r = call();
    // errno counts only after a negative result, since a call that succeeds may leave an old EINTR
    // in it. Any other failure goes back with errno as the call set it.
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Moves count bytes with step(bytes done so far, bytes left) until all are moved,
// a step moves nothing (end of file) or fails other than by interruption.
template <typename Step>
IoResult transfer(std::size_t count, Step step) {
  IoResult result;
  while (result.done < count) {
    // Each step is offered the whole remainder: when 60 of 100 bytes have moved, the next call is
    // step(60, 40). A count of 0 makes no call at all.
    const ssize_t n = step(result.done, count - result.done);
    if (n < 0) {
      // An interrupted step moved nothing, so the same position and length are tried again.
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    // The error stays 0 here, so a done below count is the only sign the caller gets of an early
    // end.
    if (n == 0) break;
    result.done += static_cast<std::size_t>(n);
  }
  return result;
}

}  // namespace

// --- pass-through ---

int PassThroughFileSystem::open(const std::string& path, int flags, mode_t mode) {
  // The forwarding goes to inner_ and not to file_system(): while this object is the installed
  // one, that would lead straight back here without end. No retry is added either, as the wrappers
  // below do that once for the whole chain.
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

int PassThroughFileSystem::mkstemp(std::string& path) { return inner_.mkstemp(path); }

int PassThroughFileSystem::file_lock(int fd, int command, struct flock* lock) {
  return inner_.file_lock(fd, command, lock);
}

int PassThroughFileSystem::readlink(const std::string& path, std::string& target) {
  return inner_.readlink(path, target);
}

int PassThroughFileSystem::openat(const Folder& dir, const std::string& name, int flags,
                                  mode_t mode) {
  return inner_.openat(dir, name, flags, mode);
}
int PassThroughFileSystem::fstatat(const Folder& dir, const std::string& name, struct stat* st,
                                   int flags) {
  return inner_.fstatat(dir, name, st, flags);
}
int PassThroughFileSystem::unlinkat(const Folder& dir, const std::string& name, int flags) {
  return inner_.unlinkat(dir, name, flags);
}
int PassThroughFileSystem::mkdirat(const Folder& dir, const std::string& name, mode_t mode) {
  return inner_.mkdirat(dir, name, mode);
}
int PassThroughFileSystem::renameat(const Folder& from_dir, const std::string& from,
                                    const Folder& to_dir, const std::string& to, unsigned flags) {
  return inner_.renameat(from_dir, from, to_dir, to, flags);
}
int PassThroughFileSystem::list_dir_at(const Folder& dir, std::vector<std::string>& names) {
  return inner_.list_dir_at(dir, names);
}

// --- installation ---

FileSystem& file_system() { return g_installed != nullptr ? *g_installed : real_file_system(); }

// The old pointer is saved before the new one is set, so scopes nest: ending an inner one brings
// back the outer one's file system. They must end in the reverse order of their start, and fs must
// outlive its scope.
ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(g_installed) { g_installed = &fs; }

ScopedFileSystem::~ScopedFileSystem() { g_installed = previous_; }

// --- the program's calls ---

int open(const std::string& path, int flags, mode_t mode) {
  // The installed file system is looked up inside the lambda, so it is asked for anew at each try.
  return retry([&] { return file_system().open(path, flags, mode); });
}

// A second close after an interruption could hit another file that has been given the same number
// in the meantime.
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
  // Only an interruption is retried; a lock that someone else holds comes back to the caller as a
  // failure.
  return retry([&] { return file_system().file_lock(fd, command, lock); });
}

int readlink(const std::string& path, std::string& target) {
  return retry([&] { return file_system().readlink(path, target); });
}

int mkstemp(std::string& path) {
  const std::string pattern = path;
  return retry([&] {
    // An interrupted try may already have written over the XXXXXX, and a name without them is no
    // valid pattern for the next one.
    path = pattern;
    return file_system().mkstemp(path);
  });
}

namespace {

// Keeps a descriptor only when it is a regular file; else closes it and says why.
int keep_regular(int fd) {
  struct stat st {};
  if (sys::fstat(fd, &st) != 0) {
    // close may change errno, so the reason fstat gave is saved first and put back afterwards.
    const int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  if (S_ISREG(st.st_mode)) return fd;
  close(fd);
  // Set after the close, which could overwrite it. A folder opened for reading gets this far and
  // gives EISDIR; a FIFO or a device gives EINVAL.
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return -1;
}

// Opening a FIFO for writing without a reader, or a socket, fails with ENXIO: it is
// refused as every other kind of file that is not a regular one.
int refused_kind(int err, bool not_regular) { return err == ENXIO && not_regular ? EINVAL : err; }

// O_NOCTTY keeps a terminal from becoming the process's controlling terminal in the time before
// keep_regular refuses it. O_NONBLOCK stays set on the descriptor, which makes no difference to a
// regular file.
constexpr int kNoWait = O_NONBLOCK | O_NOCTTY;

}  // namespace

int open_file(const std::string& path, int flags, mode_t mode) {
  const int fd = open(path, flags | kNoWait, mode);
  // The kind is checked on the open descriptor and not on the path beforehand, so the file checked
  // is the very file the caller gets.
  if (fd >= 0) return keep_regular(fd);
  const int err = errno;
  struct stat st {};
  // For example, a FIFO without a reader opened with O_WRONLY fails with ENXIO; stat finds no
  // regular file, and the caller sees EINVAL. If stat fails too, ENXIO stands. stat may change
  // errno, hence the saved err.
  const bool not_regular = err == ENXIO && stat(path, &st) == 0 && !S_ISREG(st.st_mode);
  errno = refused_kind(err, not_regular);
  return -1;
}

std::string open_error_text(int err) {
  // These words fit errors from open_file and open_in only, where EINVAL is the refusal of a
  // file's kind. EISDIR takes the host's own text.
  switch (err) {
    case EINVAL: return "not a regular file";
    case ELOOP: return "a symbolic link";
    default: return std::strerror(err);
  }
}

// --- folders ---

Folder& Folder::operator=(Folder&& other) noexcept {
  // Without this test, assigning a folder to itself would close the descriptor it is about to
  // take.
  if (this != &other) {
    reset();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    // The source gives up the descriptor, or its destructor would close the one now held here.
    other.fd_ = -1;
  }
  return *this;
}

const Folder& Folder::current() {
  // AT_FDCWD is negative, so reset never closes it. The path stays empty, and path_of then gives
  // the entry's name alone.
  static const Folder here(AT_FDCWD);
  return here;
}

void Folder::reset() {
  // Only the descriptor is reset. After a failed open the path still names the earlier folder, so
  // fd() tells whether a folder is open, not path().
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

namespace {

// A folder refused with ENOTDIR is told apart: a link in its place is ELOOP.
int folder_error(int err, bool is_link) { return err == ENOTDIR && is_link ? ELOOP : err; }

// O_DIRECTORY lets the host refuse anything but a folder, so no check like keep_regular follows.
// O_NOFOLLOW concerns the last name of a path only; links earlier in it are still followed.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

int Folder::open(const std::string& path) {
  reset();
  const int fd = retry([&] { return file_system().open(path, kFolderFlags, 0); });
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    bool is_link = false;
    // The host may report a link as ENOTDIR under these flags, so the entry itself is looked at.
    // The look only picks the error to return: when it fails, ENOTDIR stands.
    if (err == ENOTDIR)
      is_link = lstat_in(Folder::current(), path, &st) == 0 && S_ISLNK(st.st_mode);
    return folder_error(err, is_link);
  }
  fd_ = fd;
  path_ = path;
  return 0;
}

int Folder::open_in(const Folder& parent, const std::string& name) {
  // The old descriptor is closed before parent is used, so parent must be a different Folder from
  // this one.
  reset();
  const int fd = retry([&] { return file_system().openat(parent, name, kFolderFlags, 0); });
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    const bool is_link = err == ENOTDIR && lstat_in(parent, name, &st) == 0 && S_ISLNK(st.st_mode);
    return folder_error(err, is_link);
  }
  fd_ = fd;
  path_ = parent.path_of(name);
  return 0;
}

int open_in(const Folder& dir, const std::string& name, int flags, mode_t mode) {
  // Setting O_CLOEXEC in the open itself leaves no moment in which a program started from another
  // thread could inherit the descriptor.
  const int all = flags | kNoWait | O_NOFOLLOW | O_CLOEXEC;
  const int fd = retry([&] { return file_system().openat(dir, name, all, mode); });
  if (fd >= 0) return keep_regular(fd);
  const int err = errno;
  struct stat st {};
  // The entry is examined without following links, to match the O_NOFOLLOW of the open above.
  const bool not_regular = err == ENXIO && lstat_in(dir, name, &st) == 0 && !S_ISREG(st.st_mode);
  errno = refused_kind(err, not_regular);
  return -1;
}

int lstat_in(const Folder& dir, const std::string& name, struct stat* st) {
  return retry([&] { return file_system().fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW); });
}

int unlink_in(const Folder& dir, const std::string& name) {
  return retry([&] { return file_system().unlinkat(dir, name, 0); });
}

int rmdir_in(const Folder& dir, const std::string& name) {
  // With this flag unlinkat acts as rmdir: a plain file, or a folder that still has entries, is
  // refused.
  return retry([&] { return file_system().unlinkat(dir, name, AT_REMOVEDIR); });
}

int mkdir_in(const Folder& dir, const std::string& name, mode_t mode) {
  return retry([&] { return file_system().mkdirat(dir, name, mode); });
}

int rename_in(const Folder& from_dir, const std::string& from, const Folder& to_dir,
              const std::string& to) {
  // The host checks the target and renames in one step. Looking for the target first would leave a
  // gap in which another process could create it and lose it to the rename.
  return retry(
      [&] { return file_system().renameat(from_dir, from, to_dir, to, RENAME_NOREPLACE); });
}

int list_dir(const Folder& dir, std::vector<std::string>& names) {
  return retry([&] { return file_system().list_dir_at(dir, names); });
}

// The folder must have been opened by open or open_in; current() holds no real descriptor to
// flush.
int fsync(const Folder& dir) { return fsync(dir.fd()); }

IoResult read_full(int fd, void* buf, std::size_t count) {
  auto* p = static_cast<char*>(buf);
  // read moves the file's own offset, so only the place in the buffer advances between steps.
  return transfer(count,
                  [&](std::size_t at, std::size_t n) { return file_system().read(fd, p + at, n); });
}

IoResult pread_full(int fd, void* buf, std::size_t count, off_t offset) {
  auto* p = static_cast<char*>(buf);
  return transfer(count, [&](std::size_t at, std::size_t n) {
    // pread leaves the file's offset alone, so the position has to be advanced here: with offset
    // 512 and 60 of 100 bytes done, the next step reads 40 bytes at 572 into p + 60.
    return file_system().pread(fd, p + at, n, offset + static_cast<off_t>(at));
  });
}

IoResult write_all(int fd, const void* buf, std::size_t count) {
  const auto* p = static_cast<const char*>(buf);
  // Bytes written before an error stay in the file, and its offset stands after them; done tells
  // how many there are.
  return transfer(
      count, [&](std::size_t at, std::size_t n) { return file_system().write(fd, p + at, n); });
}

IoResult pwrite_all(int fd, const void* buf, std::size_t count, off_t offset) {
  const auto* p = static_cast<const char*>(buf);
  return transfer(count, [&](std::size_t at, std::size_t n) {
    // File position and buffer advance together by the bytes done, so a short write continues
    // without a gap or an overlap.
    return file_system().pwrite(fd, p + at, n, offset + static_cast<off_t>(at));
  });
}

}  // namespace sys
