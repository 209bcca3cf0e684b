#pragma once
// The open flags, *at flags and file kinds the file seam speaks in. They are the
// host's own on Unix; on Windows the seam's implementation gives the ones the C
// run-time lacks the same meaning (src/system/win32/file_system.cpp).

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)

#include <cerrno>

inline constexpr int O_NONBLOCK = 0x10000;
inline constexpr int O_NOCTTY = 0x20000;
inline constexpr int O_DIRECTORY = 0x40000;
inline constexpr int O_NOFOLLOW = 0x80000;
inline constexpr int O_CLOEXEC = 0x100000;

inline constexpr int AT_FDCWD = -100;
inline constexpr int AT_SYMLINK_NOFOLLOW = 0x100;
inline constexpr int AT_REMOVEDIR = 0x200;
inline constexpr unsigned RENAME_NOREPLACE = 1;

// Failures the C run-time has no number for; the seam gives them for the matching
// system errors (a drive with no disk in it, a quota, a share gone away).
inline constexpr int ENOMEDIUM = 1001;
inline constexpr int EMEDIUMTYPE = 1002;
inline constexpr int EDQUOT = 1003;
inline constexpr int ESTALE = 1004;

// Whole-file locks as the seam's file_lock takes them: a Windows byte-range lock on the
// descriptor's handle (of a byte past the file's contents) stands for an
// open-file-description lock.
inline constexpr int F_OFD_GETLK = 36;
inline constexpr int F_OFD_SETLK = 37;
inline constexpr short F_RDLCK = 0;
inline constexpr short F_WRLCK = 1;
inline constexpr short F_UNLCK = 2;
struct flock {
  short l_type;
  short l_whence;
  off_t l_start;
  off_t l_len;
  int l_pid;
};

inline constexpr int S_IFLNK = 0xA000;
inline constexpr bool S_ISLNK(unsigned mode) { return (mode & S_IFMT) == S_IFLNK; }

#endif
