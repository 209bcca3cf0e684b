#include "base/errtext.h"

#include <gtest/gtest.h>

#include "base/run_errors.h"

namespace {

TEST(ErrText, NumberRightAlignedThenMessage) {
  struct Case {
    int number;
    const char* text;
  };
  const Case cases[] = {
      {53, "Error: 53 File not found"},
      {7, "Error:  7 Out of memory"},
      {100, "Error:100"},
      {90, "Error: 90"},
      {15, "Error: 15  "},  // no message: one blank after the separating blank
      {0, "Error:  0  "},
      {1, "Error:  1 NEXT without FOR"},
      {69, "Error: 69 Communication-buffer overflow"},
      {75, "Error: 75 Path/File access error"},
      {89, "Error: 89 Insufficient ISAM buffers"},
  };
  for (Case c : cases) EXPECT_EQ(base::ERRTEXT(c.number), c.text) << c.number;
  EXPECT_EQ(base::ERRTEXT(53).size(), 24u);
}

TEST(ErrText, EveryTableEntryHasItsNumber) {
  // Spot checks along the table catch an entry slipped by one place.
  struct Case {
    int number;
    const char* message;
  };
  const Case cases[] = {{9, "Subscript out of range"},
                        {27, "Out of paper"},
                        {38, "Array not defined"},
                        {39, "CASE ELSE expected"},
                        {50, "FIELD overflow"},
                        {61, "Disk full"},
                        {64, "Bad file name"},
                        {67, "Too many files"},
                        {76, "Path not found"},
                        {80, "Feature removed"},
                        {86, "Duplicate value for unique index"}};
  for (Case c : cases) {
    EXPECT_EQ(base::ERRTEXT(c.number).substr(10), c.message) << c.number;
  }
}

TEST(ErrText, EveryNamedErrorShowsTheTextItIsNamedFor) {
  struct Case {
    int number;
    const char* message;
  };
  const Case cases[] = {{base::kErrIllegalFunctionCall, "Illegal function call"},
                        {base::kErrOverflow, "Overflow"},
                        {base::kErrOutOfMemory, "Out of memory"},
                        {base::kErrSubscriptOutOfRange, "Subscript out of range"},
                        {base::kErrDeviceFault, "Device fault"},
                        {base::kErrCaseElseExpected, "CASE ELSE expected"},
                        {base::kErrBadFileNameOrNumber, "Bad file name or number"},
                        {base::kErrFileNotFound, "File not found"},
                        {base::kErrBadFileMode, "Bad file mode"},
                        {base::kErrDeviceIo, "Device I/O error"},
                        {base::kErrFileAlreadyExists, "File already exists"},
                        {base::kErrBadRecordLength, "Bad record length"},
                        {base::kErrDiskFull, "Disk full"},
                        {base::kErrInputPastEnd, "Input past end of file"},
                        {base::kErrBadRecordNumber, "Bad record number"},
                        {base::kErrBadFileName, "Bad file name"},
                        {base::kErrTooManyFiles, "Too many files"},
                        {base::kErrDeviceUnavailable, "Device unavailable"},
                        {base::kErrPermissionDenied, "Permission denied"},
                        {base::kErrDiskNotReady, "Disk not ready"},
                        {base::kErrDiskMediaError, "Disk-media error"},
                        {base::kErrRenameAcrossDisks, "Rename across disks"},
                        {base::kErrPathFileAccess, "Path/File access error"},
                        {base::kErrPathNotFound, "Path not found"}};
  for (Case c : cases) {
    EXPECT_EQ(base::ERRTEXT(c.number).substr(10), c.message) << c.number;
  }
}

}  // namespace
