#pragma once
// The largest size each of the suite's files can have: record numbers are 16-bit
// numbers with a sign, so no file holds more than 32767 records or entries. A file
// larger than that is damaged, and is never read whole.

#include <cstdint>
#include <string_view>

namespace db {

// The largest size of a file of the data directory, by its name (any case):
// NAME.DBR, NAME.DBI and NAME.DEL of the six files; the largest of them all for
// any other name.
std::uint64_t largest_file_size(std::string_view file_name);

}  // namespace db
