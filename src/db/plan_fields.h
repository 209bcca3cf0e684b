#pragma once
// Which fields of a file a plan may set, and which it recalculates.

#include <string>

namespace db {

// Whether a user sets the field on the record form: it is on one of its pages (the
// charter's counters are the program's own and on none).
bool on_record_form(int file, int field);

// The field's label without ": ", numbered where the file has it more than once, as the
// export heads its columns: "PH", "PH (2)", "PH (3)".
std::string field_label(int file, int field);

// Whether the field is part of the file's index key or of a sort order's key.
bool is_index_key_field(int file, int field);

}  // namespace db
