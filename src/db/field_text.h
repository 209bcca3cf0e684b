#pragma once
// A field's value as text and back: as kestrel-export writes it and as a user types it
// into the record form or a spreadsheet gives it back.

#include <string>
#include <string_view>

#include "state/file_spec.h"

namespace db {

// A field's value as kestrel-export writes it (without the quote the export puts
// before a text that looks like a formula): texts without trailing blanks in UTF-8,
// dates MM/DD/YYYY (no date: ""), numbers as the shortest plain decimal that reads
// back as the same number. `bytes` are the field's bytes in the record.
std::string value_text(int file, int field, std::string_view bytes);
std::string value_text(const state::FieldSpec& field, const state::FieldValue& value);

// The year a stored two-digit year stands for: 20YY, unless that is after this year,
// then 19YY.
int full_year(int yy);

// Reads a typed value into the field's value as the record form takes it (raw bytes
// for texts and dates, the number for numbers) and returns "", or returns why it
// cannot be stored (the value is then unchanged): a text longer than its field, a
// character outside the PC character set, a number that is none, too big for the
// field's picture or not whole where the field holds whole numbers, a date that is no
// day of the calendar or whose year the file's two digits would not give back.
std::string read_value(const state::FieldSpec& field, std::string_view typed,
                       state::FieldValue& value);

}  // namespace db
