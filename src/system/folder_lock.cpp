// The folder lock: an open-file-description write lock on the whole of KESTREL.LCK.
#include "system/folder_lock.h"

#include <array>
#include <cerrno>
#include <utility>

#include "system/process.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace sys {
namespace {

// Files of the program's own: never opened through a link, never handed to a child.
constexpr int kOwnFile = O_NOFOLLOW | O_CLOEXEC;

// The holder's line: "1234 KESTREL\n".
constexpr std::size_t kHolderMax = 64;

std::string lock_path(const std::string& data_dir) {
  return data_dir + "/" + std::string(kLockName);
}

struct flock whole_file(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// The process number and the program's name as the holder wrote them; what does not
// read as such stays unknown.
void read_holder(int fd, long& pid, std::string& program) {
  std::array<char, kHolderMax> text{};
  sys::IoResult r = sys::pread_full(fd, text.data(), text.size(), 0);
  std::string_view line(text.data(), r.done);
  line = line.substr(0, line.find('\n'));
  std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits > 9 || digits == std::string_view::npos || line[digits] != ' ') return;
  pid = std::stol(std::string(line.substr(0, digits)));
  for (char c : line.substr(digits + 1)) {
    if (c <= ' ' || c > '~') return;
  }
  program = std::string(line.substr(digits + 1));
}

void write_holder(int fd, std::string_view program) {
  std::string line = std::to_string(sys::process::current_id()) + " " + std::string(program) + "\n";
  if (sys::ftruncate(fd, 0) == 0) sys::pwrite_all(fd, line.data(), line.size(), 0);
}

// Without write permission on the file the lock cannot be taken, but another holder
// can still be seen.
bool held_elsewhere(const std::string& path, long& pid, std::string& program) {
  sys::UniqueFd fd(sys::open_file(path, O_RDONLY | kOwnFile));
  if (fd.get() < 0) return false;
  struct flock probe = whole_file(F_WRLCK);
  if (sys::file_lock(fd.get(), F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return false;
  read_holder(fd.get(), pid, program);
  return true;
}

bool same_file(int fd, const std::string& path) {
  sys::UniqueFd named(sys::open_file(path, O_RDONLY | kOwnFile));
  struct stat a {};
  struct stat b {};
  return named.get() >= 0 && sys::fstat(fd, &a) == 0 && sys::fstat(named.get(), &b) == 0 &&
         S_ISREG(a.st_mode) && sys::same_file(a, b);
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) sys::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : status_(other.status_),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      holder_pid_(other.holder_pid_),
      holder_program_(std::move(other.holder_program_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) sys::close(fd_);
    status_ = other.status_;
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    holder_pid_ = other.holder_pid_;
    holder_program_ = std::move(other.holder_program_);
  }
  return *this;
}

// Open (made when missing), lock without waiting, then the holder's line.
FolderLock FolderLock::take(const std::string& data_dir, std::string_view program) {
  const std::string path = lock_path(data_dir);
  const int fd = sys::open_file(path, O_RDWR | O_CREAT | kOwnFile, 0666);
  if (fd < 0) {
    FolderLock result;
    result.error_ = errno;
    if (result.error_ == ELOOP || result.error_ == EINVAL || result.error_ == EISDIR) {
      result.status_ = Status::Refused;
    } else if (held_elsewhere(path, result.holder_pid_, result.holder_program_)) {
      result.status_ = Status::Busy;
    } else {
      result.status_ = Status::Unavailable;
    }
    return result;
  }
  return lock_open_file(fd, program);
}

// The handed descriptor already holds the lock when the caller held it; locking it
// again changes nothing then, and takes it when the caller had let it go.
FolderLock FolderLock::adopt(int handed_fd, const std::string& data_dir, std::string_view program) {
  if (handed_fd < 3 || !same_file(handed_fd, lock_path(data_dir))) return take(data_dir, program);
  sys::process::keep_from_children(handed_fd);
  return lock_open_file(handed_fd, program);
}

// The lock on an open KESTREL.LCK, which the result owns from here on.
FolderLock FolderLock::lock_open_file(int fd, std::string_view program) {
  FolderLock result;
  result.fd_ = fd;
  struct flock lock = whole_file(F_WRLCK);
  if (sys::file_lock(fd, F_OFD_SETLK, &lock) != 0) {
    result.error_ = errno;
    const bool busy = result.error_ == EAGAIN || result.error_ == EACCES;
    result.status_ = busy ? Status::Busy : Status::Unavailable;
    if (busy) read_holder(fd, result.holder_pid_, result.holder_program_);
    sys::close(std::exchange(result.fd_, -1));
    return result;
  }
  write_holder(fd, program);
  result.status_ = Status::Held;
  return result;
}

std::string FolderLock::holder() const {
  std::string who = holder_program_.empty() ? "another program" : holder_program_;
  if (holder_pid_ > 0) who += " (process " + std::to_string(holder_pid_) + ")";
  return who;
}

}  // namespace sys
