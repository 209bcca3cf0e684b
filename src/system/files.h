#pragma once
// The byte-block file services: open, read, write, close and size of whole blocks,
// and a file-exists test. Failures come back as file error codes, never as a stop
// of the program and never as a prompt.
//
// File error codes (errno of the failing host call mapped to the nearest DOS code):
//    0  success
//   -1  fewer bytes transferred than asked (end of file; ENOSPC, EDQUOT, EFBIG on write)
//    2  file not found          ENOENT
//    3  path not found          ENOTDIR, ENAMETOOLONG, ELOOP; ENOENT for a missing
//                               directory; an empty name
//    4  too many open files     EMFILE, ENFILE
//    5  access denied           EACCES, EPERM, EISDIR, EROFS, ETXTBSY, EBUSY, EAGAIN;
//                               a name that is not a regular file
//    6  invalid handle          EBADF
//    7  unknown media           EMEDIUMTYPE
//   12  invalid access mode     an access mode of 3, EINVAL; and, as the general
//                               failure, ENOMEM and every errno not listed here
//   21  drive not ready         EIO, ENXIO, ENODEV, ENOMEDIUM, ESTALE

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sys {

inline constexpr int kFileOk = 0;
inline constexpr int kFileShort = -1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kUnknownMedia = 7;
inline constexpr int kInvalidAccess = 12;
inline constexpr int kDriveNotReady = 21;

// The longest name used: a host path (a data folder may lie anywhere). A longer one is
// refused as a path that does not exist; cutting it could open another file.
inline constexpr std::size_t kMaxFileName = 4095;

// Access modes of FOPEN.
inline constexpr int kAccessRead = 0;
inline constexpr int kAccessWrite = 1;
inline constexpr int kAccessReadWrite = 2;

// -1 if the path names a regular file that can be opened for reading, else 0.
int FILEEXISTS(std::string_view path);

// Opens an existing file; access 0 read, 1 write, 2 both (bits 0..1 used); the
// sharing mode is accepted and has no effect on this host. Sets error; sets the
// handle only on success.
void FOPEN(std::string_view path, int access, int sharing, int& handle, int& error);

// Closes a handle from FOPEN.
void FCLOSE(int handle);

// Reads up to block.size() bytes at the file position into the block. An empty
// block does nothing at all: done and error keep the caller's values. Otherwise
// done = bytes read, error = 0, -1 when fewer than asked, or the failure's code.
void FREAD(int handle, std::span<std::uint8_t> block, int& done, int& error);

// Writes the block at the file position; done and error as FREAD.
void FWRITE(int handle, std::span<const std::uint8_t> block, int& done, int& error);

// Reads text.size() bytes into the text's own characters (its length is kept).
void FREADSTR(int handle, std::string& text, int& done, int& error);

// The file's size in bytes, the file position unchanged; 0 on any failure.
std::int64_t FSIZE(int handle);

// The file error code for an errno.
int file_error_for_errno(int err);

// The numbered run-time error for an errno from a record file:
// 52 bad file number (EBADF), 53 file not found (ENOENT), 57 device I/O error
// (EIO and anything not listed), 58 file already exists (EEXIST), 61 disk full
// (ENOSPC, EDQUOT, EFBIG), 64 bad file name (ENAMETOOLONG, EILSEQ), 67 too many
// files (EMFILE, ENFILE), 70 permission denied (EACCES, EPERM, EROFS, ETXTBSY,
// EBUSY), 71 disk not ready (ENXIO, ENODEV, ENOMEDIUM), 72 disk-media error
// (EMEDIUMTYPE), 74 rename across disks (EXDEV), 75 path/file access error
// (EISDIR, EINVAL; EOVERFLOW, a file larger than its format allows), 76 path not found (ENOTDIR, ELOOP), 7 out of memory (ENOMEM).
// The numbers are named in base/run_errors.h.
int runtime_error_for_errno(int err);

}  // namespace sys
