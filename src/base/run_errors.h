#pragma once
// The numbers of the run-time errors the program raises, each named for the text
// ERRTEXT shows for it (base/errtext.cpp).

namespace base {

inline constexpr int kErrIllegalFunctionCall = 5;
inline constexpr int kErrOverflow = 6;
inline constexpr int kErrOutOfMemory = 7;
inline constexpr int kErrSubscriptOutOfRange = 9;
inline constexpr int kErrDeviceFault = 25;
// Raised for a file number outside the six files, or a rule operation code not known.
inline constexpr int kErrCaseElseExpected = 39;
inline constexpr int kErrBadFileNameOrNumber = 52;
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrBadFileMode = 54;
inline constexpr int kErrDeviceIo = 57;
inline constexpr int kErrFileAlreadyExists = 58;
inline constexpr int kErrBadRecordLength = 59;
inline constexpr int kErrDiskFull = 61;
inline constexpr int kErrInputPastEnd = 62;
inline constexpr int kErrBadRecordNumber = 63;
inline constexpr int kErrBadFileName = 64;
inline constexpr int kErrTooManyFiles = 67;
inline constexpr int kErrDeviceUnavailable = 68;
inline constexpr int kErrPermissionDenied = 70;
inline constexpr int kErrDiskNotReady = 71;
inline constexpr int kErrDiskMediaError = 72;
inline constexpr int kErrRenameAcrossDisks = 74;
inline constexpr int kErrPathFileAccess = 75;
inline constexpr int kErrPathNotFound = 76;

}  // namespace base
