#pragma once
// A data folder compared with the one a test expects, file by file and byte by byte,
// and the edit stamp a run of today leaves in the charter.

#include <string>

#include "support/file_check.h"

namespace testing_support {

// Each file of `wanted` in `got` with the same bytes, and no other file; a file that
// differs is named with the first byte where it does.
void expect_same_files(const Snapshot& got, const Snapshot& wanted);

// Today as "MM/DD/YY", as the charter's "Last File Edit" holds it after a reindex.
std::string today_mmddyy();

}  // namespace testing_support
