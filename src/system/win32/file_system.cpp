// The host's own file system on Windows: the seam's POSIX-shaped calls on the Win32
// file API. Descriptors are numbers in a table of handles. A folder's descriptor is
// its path only (an open folder handle would keep it from being renamed or removed),
// so the *at calls work on folder path + name. Files are shared for
// reading and writing, so the suite's other programs can read them while they are open.

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

#include "system/sys_flags.h"
#include "system/sys_io.h"
#include "system/win32/wide.h"

namespace sys {

namespace {

// The nearest errno for a system error.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_READY: return ENOMEDIUM;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_DEV_NOT_EXIST: return ESTALE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
  }
}

int fail(DWORD error) {
  errno = errno_of(error);
  return -1;
}

int fail_errno(int err) {
  errno = err;
  return -1;
}

// One open file or folder (a folder has no handle).
struct Slot {
  bool used = false;
  bool folder = false;
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;
  std::int64_t position = 0;
  bool append = false;
};

// Descriptors start above the standard streams' numbers.
constexpr int kFirstFd = 3;

class HandleTable {
 public:
  int add(Slot slot) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i].used) {
        slots_[i] = std::move(slot);
        return static_cast<int>(i) + kFirstFd;
      }
    }
    slots_.push_back(std::move(slot));
    return static_cast<int>(slots_.size()) - 1 + kFirstFd;
  }
  // The slot of a descriptor, or null (errno EBADF). 0, 1 and 2 are the standard
  // streams, as on Unix.
  Slot* find(int fd) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (fd >= 0 && fd < kFirstFd) return standard(fd);
    const auto i = static_cast<std::size_t>(fd - kFirstFd);
    if (fd < kFirstFd || i >= slots_.size() || !slots_[i].used) {
      errno = EBADF;
      return nullptr;
    }
    return &slots_[i];
  }
  // Frees the descriptor: false (errno EBADF) when it was not open.
  bool take(int fd, HANDLE& handle) {
    Slot* slot = find(fd);
    if (slot == nullptr) return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    handle = slot->handle;
    *slot = Slot{};
    return true;
  }

 private:
  Slot* standard(int fd) {
    static const DWORD kStreams[kFirstFd] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    Slot& slot = standard_[fd];
    const HANDLE handle = GetStdHandle(kStreams[fd]);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      errno = EBADF;
      return nullptr;
    }
    slot.used = true;
    slot.handle = handle;
    return &slot;
  }

  std::mutex mutex_;
  Slot standard_[kFirstFd];
  // A deque keeps every slot in place as the table grows.
  std::deque<Slot> slots_;
};

HandleTable& table() {
  static HandleTable t;
  return t;
}

// The slot of a descriptor that reads and writes: a folder's gives EISDIR.
Slot* file_slot(int fd) {
  Slot* slot = table().find(fd);
  if (slot != nullptr && slot->folder) {
    errno = EISDIR;
    return nullptr;
  }
  return slot;
}

std::int64_t to_time_t(const FILETIME& ft) {
  ULARGE_INTEGER v;
  v.LowPart = ft.dwLowDateTime;
  v.HighPart = ft.dwHighDateTime;
  // 100 ns ticks since 1601 to seconds since 1970.
  return static_cast<std::int64_t>(v.QuadPart / 10000000ULL) - 11644473600LL;
}

int stat_of(HANDLE h, struct stat* st) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return fail(GetLastError());
  *st = {};
  const bool dir = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  st->st_mode = static_cast<unsigned short>(link ? S_IFLNK : dir ? S_IFDIR : S_IFREG);
  st->st_mode |= (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  st->st_size = static_cast<off_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                   info.nFileSizeLow);
  st->st_nlink = static_cast<short>(info.nNumberOfLinks);
  st->st_dev = info.dwVolumeSerialNumber;
  // The C run-time's inode is 16 bits and a disk file has no device number of its own:
  // the file index's low 48 bits (the number that tells the volume's files apart; the
  // rest counts reuses of it) go to the inode and the device number (see same_file).
  const std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                              info.nFileIndexLow;
  st->st_ino = static_cast<unsigned short>(index & 0xFFFF);
  st->st_rdev = static_cast<_dev_t>((index >> 16) & 0xFFFFFFFF);
  st->st_mtime = static_cast<time_t>(to_time_t(info.ftLastWriteTime));
  st->st_atime = static_cast<time_t>(to_time_t(info.ftLastAccessTime));
  st->st_ctime = static_cast<time_t>(to_time_t(info.ftCreationTime));
  return 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the entry itself for its attributes only (a link not followed when asked).
HANDLE open_entry(const std::string& path, bool follow) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (!follow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return CreateFileW(win32::widen(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                     OPEN_EXISTING, flags, nullptr);
}

int stat_path(const std::string& path, struct stat* st, bool follow) {
  const HANDLE h = open_entry(path, follow);
  if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
  const int rc = stat_of(h, st);
  const int err = errno;
  CloseHandle(h);
  errno = err;
  return rc;
}

DWORD creation_of(int flags) {
  if ((flags & O_CREAT) != 0) {
    if ((flags & O_EXCL) != 0) return CREATE_NEW;
    return (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
  }
  return (flags & O_TRUNC) != 0 ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

DWORD access_of(int flags) {
  switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY: return GENERIC_WRITE;
    case O_RDWR: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

int open_path(const std::string& path, int flags) {
  const std::wstring wide = win32::widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const bool dir = attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (link && (flags & O_NOFOLLOW) != 0)
      return fail_errno((flags & O_DIRECTORY) ? ENOTDIR : ELOOP);
    if (dir && (flags & O_CREAT) != 0) return fail_errno((flags & O_EXCL) != 0 ? EEXIST : EISDIR);
    if (dir && (flags & O_DIRECTORY) == 0 && (flags & (O_WRONLY | O_RDWR)) != 0)
      return fail_errno(EISDIR);
    if (!dir && (flags & O_DIRECTORY) != 0) return fail_errno(ENOTDIR);
  }
  // A folder is opened for reading as one whether it was asked for as one or not, as
  // on Unix: its transfers give EISDIR.
  if ((flags & O_DIRECTORY) != 0 || dir) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail(GetLastError());
    Slot folder;
    folder.used = folder.folder = true;
    folder.path = path;
    return table().add(std::move(folder));
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, (flags & O_CLOEXEC) == 0};
  const HANDLE h = CreateFileW(wide.c_str(), access_of(flags), kShareAll, &inherit,
                               creation_of(flags),
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
  Slot file;
  file.used = true;
  file.handle = h;
  file.path = path;
  file.append = (flags & O_APPEND) != 0;
  return table().add(std::move(file));
}

std::string in_folder(const Folder& dir, const std::string& name) {
  if (dir.fd() == AT_FDCWD) return name;
  const Slot* slot = table().find(dir.fd());
  const std::string& folder = slot != nullptr ? slot->path : dir.path();
  return folder.empty() ? name : folder + "\\" + name;
}

int list_names(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW found;
  const std::string pattern = (path.empty() ? std::string(".") : path) + "\\*";
  const HANDLE h = FindFirstFileExW(win32::widen(pattern).c_str(), FindExInfoBasic, &found,
                                    FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
  do {
    std::string name = win32::narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(std::move(name));
  } while (FindNextFileW(h, &found));
  const DWORD error = GetLastError();
  FindClose(h);
  return error == ERROR_NO_MORE_FILES ? 0 : fail(error);
}

OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return o;
}

// The byte a file lock covers: 2^62, past the end of any file.
const OVERLAPPED kLockByte = at(std::int64_t{1} << 62);

// One transfer of at most a DWORD's worth.
DWORD chunk(std::size_t count) {
  return count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
}

ssize_t read_at(HANDLE h, void* buf, std::size_t count, std::int64_t offset) {
  OVERLAPPED o = at(offset);
  DWORD n = 0;
  if (!ReadFile(h, buf, chunk(count), &n, &o)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    return fail(error);
  }
  return static_cast<ssize_t>(n);
}

ssize_t write_at(HANDLE h, const void* buf, std::size_t count, std::int64_t offset) {
  OVERLAPPED o = at(offset);
  DWORD n = 0;
  if (!WriteFile(h, buf, chunk(count), &n, &o)) return fail(GetLastError());
  return static_cast<ssize_t>(n);
}

std::int64_t size_of(HANDLE h) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) return fail(GetLastError());
  return size.QuadPart;
}

// Replaces a file that is open elsewhere (a record file the program holds): the
// name moves at once, the old file stays until its last handle goes, as on Unix.
bool replace_open_file(const std::wstring& from, const std::wstring& to) {
  const HANDLE h = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const std::size_t name_bytes = to.size() * sizeof(wchar_t);
  std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::copy(to.begin(), to.end(), info->FileName);
  const bool moved = SetFileInformationByHandle(h, FileRenameInfoEx, info,
                                                static_cast<DWORD>(buffer.size())) != 0;
  const DWORD error = GetLastError();
  if (moved) FlushFileBuffers(h);
  CloseHandle(h);
  SetLastError(error);
  return moved;
}

int move(const std::string& from, const std::string& to, bool replace) {
  DWORD flags = MOVEFILE_WRITE_THROUGH;
  if (replace) flags |= MOVEFILE_REPLACE_EXISTING;
  const std::wstring wide_from = win32::widen(from);
  const std::wstring wide_to = win32::widen(to);
  if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), flags)) return 0;
  const DWORD error = GetLastError();
  if (replace && error == ERROR_ACCESS_DENIED && replace_open_file(wide_from, wide_to)) return 0;
  return fail(error);
}

// The run-time's own mkstemp would give a descriptor of its table, not of this one: the
// name is made here as the C library makes it, tried until it is new. There are no
// permission bits to set (see fchmod).
int make_temp(std::string& path) {
  constexpr std::string_view kPattern = "XXXXXX";
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  if (!path.ends_with(kPattern)) return fail_errno(EINVAL);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t k = path.size() - kPattern.size(); k < path.size(); ++k)
      path[k] = kLetters[random() % kLetters.size()];
    const int fd = open_path(path, O_RDWR | O_CREAT | O_EXCL);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno EEXIST: every name tried was taken
}

class RealFileSystem final : public FileSystem {
 public:
  int open(const std::string& path, int flags, mode_t) override { return open_path(path, flags); }
  int close(int fd) override {
    HANDLE h = INVALID_HANDLE_VALUE;
    if (!table().take(fd, h)) return -1;
    if (h == INVALID_HANDLE_VALUE) return 0;
    return CloseHandle(h) ? 0 : fail(GetLastError());
  }
  ssize_t read(int fd, void* buf, std::size_t count) override {
    Slot* slot = file_slot(fd);
    if (slot == nullptr) return -1;
    const ssize_t n = read_at(slot->handle, buf, count, slot->position);
    if (n > 0) slot->position += n;
    return n;
  }
  ssize_t write(int fd, const void* buf, std::size_t count) override {
    Slot* slot = file_slot(fd);
    if (slot == nullptr) return -1;
    if (slot->append) {
      const std::int64_t end = size_of(slot->handle);
      if (end < 0) return -1;
      slot->position = end;
    }
    const ssize_t n = write_at(slot->handle, buf, count, slot->position);
    if (n > 0) slot->position += n;
    return n;
  }
  ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override {
    const Slot* slot = file_slot(fd);
    if (slot == nullptr) return -1;
    if (offset < 0) return fail_errno(EINVAL);
    return read_at(slot->handle, buf, count, offset);
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
    const Slot* slot = file_slot(fd);
    if (slot == nullptr) return -1;
    if (offset < 0) return fail_errno(EINVAL);
    return write_at(slot->handle, buf, count, offset);
  }
  off_t lseek(int fd, off_t offset, int whence) override {
    Slot* slot = file_slot(fd);
    if (slot == nullptr) return -1;
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = slot->position;
    if (whence == SEEK_END) base = size_of(slot->handle);
    if (base < 0) return -1;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return fail_errno(EINVAL);
    if (base + offset < 0) return fail_errno(EINVAL);
    slot->position = base + offset;
    return slot->position;
  }
  int fstat(int fd, struct stat* st) override {
    const Slot* slot = table().find(fd);
    if (slot == nullptr) return -1;
    return slot->folder ? stat_path(slot->path, st, true) : stat_of(slot->handle, st);
  }
  int stat(const std::string& path, struct stat* st) override { return stat_path(path, st, true); }
  int ftruncate(int fd, off_t length) override {
    const Slot* slot = file_slot(fd);
    if (slot == nullptr) return -1;
    if (length < 0) return fail_errno(EINVAL);
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    if (!SetFileInformationByHandle(slot->handle, FileEndOfFileInfo, &end, sizeof end))
      return fail(GetLastError());
    return 0;
  }
  int fsync(int fd) override {
    const Slot* slot = table().find(fd);
    if (slot == nullptr) return -1;
    // A folder's entries are written through by the moves themselves.
    if (slot->folder) return 0;
    return FlushFileBuffers(slot->handle) ? 0 : fail(GetLastError());
  }
  int rename(const std::string& from, const std::string& to) override {
    return move(from, to, true);
  }
  // Windows keeps no permission bits but read-only, which the suite's files never get.
  int fchmod(int fd, mode_t) override { return table().find(fd) != nullptr ? 0 : -1; }
  int mkstemp(std::string& path) override { return make_temp(path); }
  // The file locked, or asked whether another handle holds it, without waiting. A
  // Windows lock keeps every other handle from reading and writing the bytes it covers,
  // so the lock covers one byte far past the end of any file: the lock file's
  // contents (who holds it) stay readable to the programs it keeps out.
  int file_lock(int fd, int command, struct flock* lock) override {
    const Slot* slot = file_slot(fd);
    if (slot == nullptr) return -1;
    OVERLAPPED at = kLockByte;
    if (lock->l_type == F_UNLCK) {
      return UnlockFileEx(slot->handle, 0, 1, 0, &at) ? 0 : fail(GetLastError());
    }
    const DWORD how = LOCKFILE_FAIL_IMMEDIATELY |
                      (lock->l_type == F_WRLCK ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    const bool taken = LockFileEx(slot->handle, how, 0, 1, 0, &at);
    if (command == F_OFD_GETLK) {
      if (taken) UnlockFileEx(slot->handle, 0, 1, 0, &at);
      lock->l_type = taken ? F_UNLCK : F_WRLCK;
      lock->l_pid = -1;
      return 0;
    }
    if (taken) return 0;
    errno = EAGAIN;
    return -1;
  }
  int unlink(const std::string& path) override {
    return DeleteFileW(win32::widen(path).c_str()) ? 0 : fail(GetLastError());
  }
  int list_dir(const std::string& path, std::vector<std::string>& names) override {
    return list_names(path, names);
  }
  int mkdir(const std::string& path, mode_t) override {
    return CreateDirectoryW(win32::widen(path).c_str(), nullptr) ? 0 : fail(GetLastError());
  }
  int rmdir(const std::string& path) override {
    return RemoveDirectoryW(win32::widen(path).c_str()) ? 0 : fail(GetLastError());
  }
  // No link is ever followed by name here: every path is "no link".
  int readlink(const std::string& path, std::string&) override {
    struct stat st {};
    if (stat_path(path, &st, false) != 0) return -1;
    return fail_errno(EINVAL);
  }
  int openat(const Folder& dir, const std::string& name, int flags, mode_t mode) override {
    return open(in_folder(dir, name), flags, mode);
  }
  int fstatat(const Folder& dir, const std::string& name, struct stat* st, int flags) override {
    return stat_path(in_folder(dir, name), st, (flags & AT_SYMLINK_NOFOLLOW) == 0);
  }
  int unlinkat(const Folder& dir, const std::string& name, int flags) override {
    const std::string path = in_folder(dir, name);
    return (flags & AT_REMOVEDIR) != 0 ? rmdir(path) : unlink(path);
  }
  int mkdirat(const Folder& dir, const std::string& name, mode_t mode) override {
    return mkdir(in_folder(dir, name), mode);
  }
  int renameat(const Folder& from_dir, const std::string& from, const Folder& to_dir,
               const std::string& to, unsigned flags) override {
    return move(in_folder(from_dir, from), in_folder(to_dir, to), (flags & RENAME_NOREPLACE) == 0);
  }
  int list_dir_at(const Folder& dir, std::vector<std::string>& names) override {
    return list_names(in_folder(dir, "."), names);
  }
};

}  // namespace

FileSystem& real_file_system() {
  static RealFileSystem real;
  return real;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

HandedBy handed_by() { return HandedBy::Handle; }

long long handed_number(int fd) {
  const Slot* slot = file_slot(fd);
  if (slot == nullptr) return -1;
  return static_cast<long long>(reinterpret_cast<std::intptr_t>(slot->handle));
}

int hand_to_children(int fd, bool handed) {
  const Slot* slot = file_slot(fd);
  if (slot == nullptr) return -1;
  const DWORD inherit = handed ? HANDLE_FLAG_INHERIT : 0;
  return SetHandleInformation(slot->handle, HANDLE_FLAG_INHERIT, inherit) ? 0
                                                                          : fail(GetLastError());
}

// Handles are 32-bit values in every process; a standard stream's is never a record file's.
int take_handed(long long number) {
  if (number <= 0 || number > 0x7FFFFFFF) return fail_errno(EBADF);
  const HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(number));
  for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    if (GetStdHandle(stream) == h) return fail_errno(EBADF);
  if (GetFileType(h) != FILE_TYPE_DISK) return fail_errno(EBADF);
  if (!SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0)) return fail(GetLastError());
  Slot file;
  file.used = true;
  file.handle = h;
  return table().add(std::move(file));
}

// The access the handle was granted: a handle with FILE_APPEND_DATA but not
// FILE_WRITE_DATA writes only at the end of the file.
int access_flags(int fd) {
  const Slot* slot = file_slot(fd);
  if (slot == nullptr) return -1;
  PUBLIC_OBJECT_BASIC_INFORMATION info{};
  const NTSTATUS status = NtQueryObject(slot->handle, ObjectBasicInformation, &info, sizeof info,
                                        nullptr);
  if (status < 0) return fail(RtlNtStatusToDosError(status));
  const bool reads = (info.GrantedAccess & FILE_READ_DATA) != 0;
  const bool overwrites = (info.GrantedAccess & FILE_WRITE_DATA) != 0;
  const bool appends = slot->append ||
                       (!overwrites && (info.GrantedAccess & FILE_APPEND_DATA) != 0);
  const bool writes = overwrites || appends;
  const int mode = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  return mode | (appends ? O_APPEND : 0);
}

}  // namespace sys
