// The names of the suite's files in a data folder.
#include "db/suite_names.h"

#include <string>

#include "db/specs.h"

namespace db {
namespace {

// Tells whether a name belongs to the suite by comparing it whole, in upper case, with four fixed
// names and then with each file's base name joined to three extensions. Entries in both tables
// must stay upper case, or they could never match.
constexpr std::string_view kOwnNames[] = {"KS.INI", "KESTREL.DAT", "KESTREL.LOG", "BACKUP"};
constexpr std::string_view kParts[] = {".DBR", ".DBI", ".DEL"};

std::string upper(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

}  // namespace

bool is_suite_name(std::string_view name) {
  const std::string wanted = upper(name);
  for (std::string_view own : kOwnNames) {
    if (wanted == own) return true;
  }
  for (int f = 0; f < state::kFileCount; ++f) {
    for (std::string_view part : kParts) {
      if (wanted == std::string(file_name(f)) + std::string(part)) return true;
    }
  }
  return false;
}

}  // namespace db
