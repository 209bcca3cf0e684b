// File size limits from the file tables.
#include "db/file_limits.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "db/specs.h"
#include "state/shared_state.h"

namespace db {
namespace {

// Record numbers run up to 32767; record 1 of a file counts among them.
constexpr std::uint64_t kMostRecords = 32767;
// A deleted-record list holds 2-byte record numbers, one for each record and its count.
constexpr std::uint64_t kDeletedEntry = 2;

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

std::uint64_t limit(int file, std::string_view extension) {
  if (extension == ".DEL") return (kMostRecords + 1) * kDeletedEntry;
  const FileTable& table = file_table(file);
  const auto unit = extension == ".DBI" ? table.entry_length : record_length(file);
  return kMostRecords * static_cast<std::uint64_t>(unit);
}

}  // namespace

std::uint64_t largest_file_size(std::string_view file_name) {
  const std::string name = upper(file_name);
  std::uint64_t largest = 0;
  for (int f = 0; f < state::kFileCount; ++f) {
    for (std::string_view ext : {".DBR", ".DBI", ".DEL"}) {
      const std::uint64_t size = limit(f, ext);
      if (name == std::string(db::file_name(f)) + std::string(ext)) return size;
      largest = std::max(largest, size);
    }
  }
  return largest;
}

}  // namespace db
