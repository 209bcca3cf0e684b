// The byte-block file services over the file system seam.

#include "system/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "base/run_errors.h"
#include "system/dos_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace sys {

namespace {

struct ErrnoCode {
  int err;
  int code;
};

// errno to file error code; anything else is the general failure.
constexpr ErrnoCode kFileErrors[] = {
    {ENOENT, kFileNotFound},  {ENOTDIR, kPathNotFound},    {ENAMETOOLONG, kPathNotFound},
    {ELOOP, kPathNotFound},   {EMFILE, kTooManyFiles},     {ENFILE, kTooManyFiles},
    {EACCES, kAccessDenied},  {EPERM, kAccessDenied},      {EISDIR, kAccessDenied},
    {EROFS, kAccessDenied},   {ETXTBSY, kAccessDenied},    {EBUSY, kAccessDenied},
    {EAGAIN, kAccessDenied},  {EBADF, kInvalidHandle},     {EMEDIUMTYPE, kUnknownMedia},
    {EINVAL, kInvalidAccess}, {EIO, kDriveNotReady},       {ENXIO, kDriveNotReady},
    {ENODEV, kDriveNotReady}, {ENOMEDIUM, kDriveNotReady}, {ESTALE, kDriveNotReady},
    {ENOSPC, kFileShort},     {EDQUOT, kFileShort},        {EFBIG, kFileShort},
};
constexpr int kGeneralFailure = 12;

// errno to run-time error number; anything else is a device I/O error.
constexpr ErrnoCode kRuntimeErrors[] = {
    {EBADF, base::kErrBadFileNameOrNumber},
    {ENOENT, base::kErrFileNotFound},
    {EIO, base::kErrDeviceIo},
    {EEXIST, base::kErrFileAlreadyExists},
    {ENOSPC, base::kErrDiskFull},
    {EDQUOT, base::kErrDiskFull},
    {EFBIG, base::kErrDiskFull},
    {ENAMETOOLONG, base::kErrBadFileName},
    {EILSEQ, base::kErrBadFileName},
    {EMFILE, base::kErrTooManyFiles},
    {ENFILE, base::kErrTooManyFiles},
    {EACCES, base::kErrPermissionDenied},
    {EPERM, base::kErrPermissionDenied},
    {EROFS, base::kErrPermissionDenied},
    {ETXTBSY, base::kErrPermissionDenied},
    {EBUSY, base::kErrPermissionDenied},
    {ENXIO, base::kErrDiskNotReady},
    {ENODEV, base::kErrDiskNotReady},
    {ENOMEDIUM, base::kErrDiskNotReady},
    {EMEDIUMTYPE, base::kErrDiskMediaError},
    {EXDEV, base::kErrRenameAcrossDisks},
    {EISDIR, base::kErrPathFileAccess},
    {EINVAL, base::kErrPathFileAccess},
    {ENOTDIR, base::kErrPathNotFound},
    {ELOOP, base::kErrPathNotFound},
    {ENOMEM, base::kErrOutOfMemory},
    {EOVERFLOW, base::kErrPathFileAccess},
};

template <std::size_t N>
int look_up(const ErrnoCode (&table)[N], int err, int otherwise) {
  for (const auto& row : table) {
    if (row.err == err) return row.code;
  }
  return otherwise;
}

// The host path of a name as the services use it, never cut: open_regular refuses
// a name longer than kMaxFileName instead.
std::string service_path(std::string_view name) { return host_path(name); }

// Whether the directory a missing file was looked for in exists: the host says
// ENOENT for both, DOS tells a missing file from a missing path.
bool parent_exists(const std::string& path) {
  const std::size_t slash = sys::last_separator(path);
  if (slash == std::string::npos) return true;
  struct stat st {};
  return sys::stat(slash == 0 ? "/" : path.substr(0, slash), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens a name for the services. A name that is not a regular file is refused,
// so a directory never counts as a file and a FIFO never blocks the program.
int open_regular(std::string_view name, int flags, int& error) {
  if (name.size() > kMaxFileName) {
    error = kPathNotFound;
    return -1;
  }
  const std::string path = service_path(name);
  const int fd = sys::open_file(path, flags | O_CLOEXEC);
  if (fd < 0) {
    // EINVAL: a FIFO, device or socket, refused as a folder is.
    error = errno == EINVAL ? kAccessDenied : file_error_for_errno(errno);
    if (error == kFileNotFound && !parent_exists(path)) error = kPathNotFound;
    return -1;
  }
  return fd;
}

// Bytes done are reported as an int: a larger block is moved in part, as a short transfer.
std::size_t one_call_size(std::size_t count) { return std::min<std::size_t>(count, INT_MAX); }

// The code of a finished transfer of count bytes.
void finish_transfer(const sys::IoResult& r, std::size_t count, int& done, int& error) {
  done = static_cast<int>(r.done);
  if (r.error != 0) {
    error = file_error_for_errno(r.error);
  } else {
    error = r.done == count ? kFileOk : kFileShort;
  }
}

}  // namespace

int file_error_for_errno(int err) { return look_up(kFileErrors, err, kGeneralFailure); }

int runtime_error_for_errno(int err) { return look_up(kRuntimeErrors, err, base::kErrDeviceIo); }

int FILEEXISTS(std::string_view path) {
  if (path.empty()) return 0;
  int error = 0;
  const int fd = open_regular(path, O_RDONLY, error);
  if (fd < 0) return 0;
  sys::close(fd);
  return -1;
}

void FOPEN(std::string_view path, int access, int /*sharing*/, int& handle, int& error) {
  if (path.empty()) {
    error = kPathNotFound;
    return;
  }
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  const int mode = access & 3;
  if (mode == 3) {
    error = kInvalidAccess;
    return;
  }
  const int fd = open_regular(path, kFlags[mode], error);
  if (fd < 0) return;
  handle = fd;
  error = kFileOk;
}

void FCLOSE(int handle) { sys::close(handle); }

void FREAD(int handle, std::span<std::uint8_t> block, int& done, int& error) {
  if (block.empty()) return;
  const sys::IoResult r = sys::read_full(handle, block.data(), one_call_size(block.size()));
  finish_transfer(r, block.size(), done, error);
}

void FWRITE(int handle, std::span<const std::uint8_t> block, int& done, int& error) {
  if (block.empty()) return;
  const sys::IoResult r = sys::write_all(handle, block.data(), one_call_size(block.size()));
  finish_transfer(r, block.size(), done, error);
}

void FREADSTR(int handle, std::string& text, int& done, int& error) {
  FREAD(handle, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()}, done, error);
}

std::int64_t FSIZE(int handle) {
  const off_t here = sys::lseek(handle, 0, SEEK_CUR);
  if (here < 0) return 0;
  const off_t end = sys::lseek(handle, 0, SEEK_END);
  if (sys::lseek(handle, here, SEEK_SET) != here || end < 0) return 0;
  return end;
}

}  // namespace sys
