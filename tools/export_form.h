#pragma once
// The form of a record file in a CSV as kestrel-export writes it and kestrel-import
// reads it back: the file named on the command line, the columns and their labels, and
// the quote that keeps a text from being taken for a formula.

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The first column: the record number as the screens show it (the charter record is 0).
inline constexpr std::string_view kRecordColumn = "RECORD";

// The file number of a name such as "player" or "PLAYER.DBR"; -1 when none.
int file_number(std::string name);

// The header of a file's CSV: RECORD, then the field labels without ": " in UTF-8, a
// label that repeats within the file numbered from its second use on ("PH", "PH (2)").
// Column k + 1 is field k.
std::vector<std::string> column_labels(int file);

// A text as a cell: after a single quote when a spreadsheet would take it for a formula
// (it starts with = + - or @), or when it starts with a quote that reading the cell back
// would take for that one.
std::string guarded_text(std::string text);

// A text cell read back: the quote guarded_text put before it taken off again.
std::string unguarded_text(std::string cell);

// The cell of a field of type `type` (state::kTypeText ...) from its value as
// db::value_text gives it: texts guarded, other values as they are.
std::string field_cell(int type, std::string value);

// A field's value from its cell: a text's guard taken off, other cells as they are.
std::string field_value(int type, std::string cell);

}  // namespace tools
