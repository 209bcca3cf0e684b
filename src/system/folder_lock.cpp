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

// Written over the start of the file, never truncated: the holder's line is the file's
// first line, and what a longer line before left after it is not read.
void write_holder(int fd, std::string_view program) {
  std::string line = std::to_string(sys::process::current_id()) + " " + std::string(program) + "\n";
  sys::pwrite_all(fd, line.data(), line.size(), 0);
}

// Anyone who may write the folder may remove the file and make it anew, so the file is
// theirs to lock too: its group and others may read and write it as they may write the
// folder (the group only when the file has the folder's group). Only the file's owner
// can change its mode; for anyone else it stays as the owner left it.
void share_with_folder(int fd, const std::string& data_dir) {
  struct stat file {};
  struct stat folder {};
  if (sys::fstat(fd, &file) != 0 || sys::stat(data_dir, &folder) != 0) return;
  const mode_t now = file.st_mode & 07777;
  mode_t mode = now | S_IRUSR | S_IWUSR;
  if (folder.st_gid == file.st_gid && (folder.st_mode & S_IWGRP) != 0) mode |= S_IRGRP | S_IWGRP;
  if ((folder.st_mode & S_IWOTH) != 0) mode |= S_IROTH | S_IWOTH;
  if (mode != now) sys::fchmod(fd, mode);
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

// Whether the name is of the open file, and its only name: 0; ESTALE when it names
// nothing or another file, EMLINK when the file has another name too (a hard link to a
// file elsewhere is not the folder's own), or the errno of a call that failed.
int name_check(int fd, const std::string& path) {
  sys::UniqueFd named(sys::open_file(path, O_RDONLY | kOwnFile));
  if (named.get() < 0) {
    const int err = errno;
    return err == ENOENT || err == ELOOP || err == EINVAL || err == EISDIR ? ESTALE : err;
  }
  struct stat a {};
  struct stat b {};
  if (sys::fstat(fd, &a) != 0 || sys::fstat(named.get(), &b) != 0) return errno;
  if (!S_ISREG(a.st_mode) || !sys::same_file(a, b)) return ESTALE;
  return a.st_nlink > 1 ? EMLINK : 0;
}

bool names_only(int fd, const std::string& path) { return name_check(fd, path) == 0; }

bool has_other_names(int fd) {
  struct stat st {};
  return sys::fstat(fd, &st) == 0 && st.st_nlink > 1;
}

// A lock file removed or replaced between its open and its lock is opened again this
// many times before the folder counts as having no lock.
constexpr int kTakeTries = 3;

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) sys::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : status_(other.status_),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      holder_pid_(other.holder_pid_),
      holder_program_(std::move(other.holder_program_)),
      data_dir_(std::move(other.data_dir_)),
      program_(std::move(other.program_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) sys::close(fd_);
    status_ = other.status_;
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    holder_pid_ = other.holder_pid_;
    holder_program_ = std::move(other.holder_program_);
    data_dir_ = std::move(other.data_dir_);
    program_ = std::move(other.program_);
  }
  return *this;
}

// Open (made when missing), lock without waiting, then the holder's line.
FolderLock FolderLock::take(const std::string& data_dir, std::string_view program) {
  const std::string path = lock_path(data_dir);
  FolderLock result;
  for (int tries = 0; tries < kTakeTries && result.status_ == Status::None; ++tries) {
    const int fd = sys::open_file(path, O_RDWR | O_CREAT | kOwnFile, 0666);
    if (fd >= 0) {
      result = lock_open_file(fd, data_dir, program);
      continue;
    }
    result.error_ = errno;
    if (result.error_ == ELOOP || result.error_ == EINVAL || result.error_ == EISDIR) {
      result.status_ = Status::Refused;
    } else if (held_elsewhere(path, result.holder_pid_, result.holder_program_)) {
      result.status_ = Status::Busy;
    } else {
      result.status_ = Status::Unavailable;
    }
  }
  if (result.status_ == Status::None) result.status_ = Status::Unavailable;
  result.data_dir_ = data_dir;
  result.program_ = std::string(program);
  return result;
}

// The handed descriptor already holds the lock when the caller held it; locking it
// again changes nothing then, and takes it when the caller had let it go.
FolderLock FolderLock::adopt(int handed_fd, const std::string& data_dir, std::string_view program) {
  if (handed_fd < 3 || !names_only(handed_fd, lock_path(data_dir))) return take(data_dir, program);
  sys::process::keep_from_children(handed_fd);
  FolderLock result = lock_open_file(handed_fd, data_dir, program);
  if (result.status_ == Status::None) return take(data_dir, program);
  result.data_dir_ = data_dir;
  result.program_ = std::string(program);
  return result;
}

// A check that cannot be made (a failing disk) leaves the lock as it is: what the job
// writes next fails on the same disk and says so.
FolderLock::Status FolderLock::confirm() {
  if (status_ == Status::Held) {
    const int check = name_check(fd_, lock_path(data_dir_));
    if (check != ESTALE && check != EMLINK) return status_;
  }
  *this = take(data_dir_, program_);
  return status_;
}

// The lock on an open KESTREL.LCK, which the result owns from here on. Status None
// (error ESTALE) when the name no longer names the file once it is locked.
FolderLock FolderLock::lock_open_file(int fd, const std::string& data_dir,
                                      std::string_view program) {
  FolderLock result;
  result.fd_ = fd;
  if (has_other_names(fd)) {
    result.error_ = EMLINK;
    result.status_ = Status::Refused;
    sys::close(std::exchange(result.fd_, -1));
    return result;
  }
  struct flock lock = whole_file(F_WRLCK);
  if (sys::file_lock(fd, F_OFD_SETLK, &lock) != 0) {
    result.error_ = errno;
    const bool busy = result.error_ == EAGAIN || result.error_ == EACCES;
    result.status_ = busy ? Status::Busy : Status::Unavailable;
    if (busy) read_holder(fd, result.holder_pid_, result.holder_program_);
    sys::close(std::exchange(result.fd_, -1));
    return result;
  }
  if (const int check = name_check(fd, lock_path(data_dir)); check == ESTALE || check == EMLINK) {
    result.error_ = check;
    result.status_ = check == EMLINK ? Status::Refused : Status::None;
    sys::close(std::exchange(result.fd_, -1));
    return result;
  }
  share_with_folder(fd, data_dir);
  write_holder(fd, program);
  result.status_ = Status::Held;
  return result;
}

std::string FolderLock::holder() const {
  std::string who = holder_program_.empty() ? "another program" : holder_program_;
  if (holder_pid_ > 0) who += " (process " + std::to_string(holder_pid_) + ")";
  return who;
}

FolderLock& run_folder_lock() {
  static FolderLock lock;
  return lock;
}

}  // namespace sys
