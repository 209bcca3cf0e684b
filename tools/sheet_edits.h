#pragma once
// The edits a sheet asks for: a CSV of one record file, in the export's form, read
// against the records as they are now. Only the cells that differ become edits; what
// cannot be read, or names a record that is no longer the one exported, is a problem.

#include <functional>
#include <string>
#include <vector>

#include "csv.h"
#include "db/plan.h"

namespace tools {

// One record of the file as it is now (numbered as the screens number records).
using RecordLookup = std::function<db::RecordValues(int record)>;

// What a sheet asks for.
struct SheetEdits {
  std::vector<db::EditRequest> edits;  // the cells that differ from the records
  std::vector<std::string> problems;   // any: the sheet is refused
  std::vector<std::string> notes;      // columns that differ but are not taken from it
};

// Reads the sheet of `file`: its header (RECORD and any of the file's columns, by the
// labels the export writes), then each row against the record it names. A row whose
// key field (db::first_key_field) differs from its record's is refused: the record
// changed since the export. Fields the program recalculates or keeps itself are not
// taken from the sheet; a column of them that differs is noted once.
SheetEdits sheet_edits(int file, const CsvTable& sheet, const RecordLookup& records);

}  // namespace tools
