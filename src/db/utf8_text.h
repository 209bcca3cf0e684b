#pragma once
// CP437 texts of the record files as UTF-8, for the change log and the CSV export.

#include <string>
#include <string_view>

namespace db {

// Every byte as the UTF-8 form of the character the screen shows for it.
std::string utf8_text(std::string_view cp437);

}  // namespace db
