#pragma once
// CP437 texts of the record files as UTF-8, for the change log and the CSV export, and
// UTF-8 texts back into CP437 for the records.

#include <optional>
#include <string>
#include <string_view>

namespace db {

// Every byte as the UTF-8 form of the character the screen shows for it.
std::string utf8_text(std::string_view cp437);

// The CP437 bytes that show as the UTF-8 text, or nothing when the text is no UTF-8 or
// holds a character the PC character set lacks; `bad` then holds that character in
// UTF-8 (empty for bytes that are no UTF-8).
std::optional<std::string> cp437_text(std::string_view utf8, std::string& bad);

}  // namespace db
