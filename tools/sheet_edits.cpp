// A sheet's header mapped to the file's fields, and its rows read into edits.
#include "sheet_edits.h"

#include <algorithm>
#include <map>
#include <optional>

#include "db/plan_fields.h"
#include "db/specs.h"
#include "export_form.h"
#include "state/file_spec.h"

namespace tools {
namespace {

// Turns a sheet of rows into edits of one file, with problems and notes beside them. Header first
// ties each column to a field, and any problem there ends the work before a row is read. RowReader
// then checks each row against the live record it names and makes an edit only where a cell
// differs from the stored value. Cells that differ in fields the sheet may not set are counted
// along the way and told in notes after the last row.
constexpr int kLargestRecord = 32766;  // the last record number a file's 16-bit place allows

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// Leading blanks stay, as they are part of a value. Text of blanks alone becomes "", and "AB  "
// becomes "AB".
std::string trailing_blanks_cut(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string line_name(const CsvRow& row) { return "line " + std::to_string(row.line); }

std::string count_text(int n, std::string_view one) {
  return std::to_string(n) + " " + std::string(one) + (n == 1 ? "" : "s");
}

// What a column of the sheet holds.
struct Column {
  // Ignored columns are kept in the list as well, since a column's place there is also its cell's
  // place in each row.
  enum class Kind { Record, Field, Ignored };
  Kind kind = Kind::Ignored;
  int field = -1;
  std::string label;
};

// The sheet's header as columns; problems for what it cannot be.
class Header {
 public:
  Header(int file, const CsvTable& sheet, std::vector<std::string>& problems) {
    const std::vector<std::string> labels = column_labels(file);
    const std::string name(db::file_name(file));
    const CsvRow& head = sheet.rows.front();
    for (std::size_t k = 0; k < head.cells.size(); ++k) {
      const std::string label = trimmed(head.cells[k]);
      Column column{Column::Kind::Ignored, -1, label};
      const auto at = std::ranges::find(labels, label);
      // The empty label is tested first, so that several unlabelled columns are not reported as
      // unknown fields or as duplicates of each other.
      if (label.empty()) {
        if (!column_empty(sheet, k))
          problems.push_back("column " + std::to_string(k + 1) + " has cells but no label");
      } else if (at == labels.end()) {
        problems.push_back("column " + quoted(label) + " is no field of " + name);
      } else if (std::ranges::any_of(columns_, [&](const Column& c) { return c.label == label; })) {
        problems.push_back("column " + quoted(label) + " stands twice in the header");
      } else if (at == labels.begin()) {
        column.kind = Column::Kind::Record;
        record_ = static_cast<int>(k);
      } else {
        column.kind = Column::Kind::Field;
        // The first label is the record column's, so the fields start one place later: the label
        // at place 3 is field 2.
        column.field = static_cast<int>(at - labels.begin()) - 1;
      }
      // Pushed for faulty labels too, so that columns_[k] always belongs to cell k and a later
      // repeat of a label is found.
      columns_.push_back(column);
    }
    // A header that passes without problems therefore has a record column, which record_number
    // relies on when it indexes the row.
    if (record_ < 0) {
      problems.push_back("no " + std::string(kRecordColumn) +
                         " column: export the file again with kestrel-export, which writes it");
    }
  }

  const std::vector<Column>& columns() const { return columns_; }
  int record_column() const { return record_; }

  // The column of a field; -1 when the sheet has none.
  int column_of(int field) const {
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      if (columns_[k].kind == Column::Kind::Field && columns_[k].field == field)
        return static_cast<int>(k);
    }
    return -1;
  }

 private:
  // A row too short to reach the column counts as empty there, but a cell holding only blanks
  // counts as content. The header row is looked at too.
  static bool column_empty(const CsvTable& sheet, std::size_t k) {
    return std::ranges::all_of(sheet.rows, [&](const CsvRow& row) {
      return k >= row.cells.size() || row.cells[k].empty();
    });
  }

  std::vector<Column> columns_;
  int record_ = -1;
};

// A field the user sets; the others are recalculated or kept by the program.
bool settable(int file, int field) {
  return !db::is_derived_field(file, field) && db::on_record_form(file, field);
}

// A cell as a value of its field: a text's formula quote taken off.
std::string cell_value(int file, int field, const std::string& cell) {
  return field_value(db::file_table(file).fields[static_cast<std::size_t>(field)].type, cell);
}

// Reads the rows of a sheet whose header is sound.
class RowReader {
 public:
  // The header, the lookup and the output are held by reference and must outlive the reader. One
  // reader serves the whole sheet, because repeated record numbers and differing cells are tracked
  // across rows.
  RowReader(int file, const Header& header, const RecordLookup& records, SheetEdits& out)
      : file_(file), name_(db::file_name(file)), header_(header), records_(records), out_(out) {}

  void read(const CsvRow& row) {
    // The cell count is checked before anything else because the later steps index the row by
    // header column without a bounds check. A row that fails any check before the loop adds a
    // problem and no edits.
    if (!cells_fit(row)) return;
    const std::optional<int> record = record_number(row);
    if (!record) return;
    const db::RecordValues now = records_(*record);
    if (!now.live) {
      return problem(record_name(*record) + ": not a live record (" + now.problem + ")");
    }
    if (!same_key(row, *record, now)) return;
    const std::vector<Column>& columns = header_.columns();
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (columns[k].kind != Column::Kind::Field) continue;
      const int field = columns[k].field;
      const std::string value = cell_value(file_, field, row.cells[k]);
      // Trailing blanks are cut only for the comparison, so a cell that differs from the record by
      // them alone makes no edit. An edit that is made carries the value uncut.
      if (trailing_blanks_cut(value) == now.values[static_cast<std::size_t>(field)]) continue;
      if (settable(file_, field)) {
        out_.edits.push_back({file_, *record, field, value});
      } else {
        ++differing_[field];
      }
    }
  }

  // One note per column left out that differs somewhere.
  void note_left_out() {
    // Notes come in order of field number, not of sheet column. column_of finds a column for each
    // of these fields, since they were counted from the header's own columns.
    for (const auto& [field, n] : differing_) {
      const std::string& label =
          header_.columns()[static_cast<std::size_t>(header_.column_of(field))].label;
      const char* why = db::is_derived_field(file_, field) ? "recalculated" : "kept by the program";
      out_.notes.push_back(label + ": " + why + ", not taken from the sheet (" +
                           count_text(n, "cell") + " differ" + (n == 1 ? "s" : "") + ")");
    }
  }

 private:
  void problem(std::string text) { out_.problems.push_back(std::move(text)); }

  std::string record_name(int record) const { return name_ + " record " + std::to_string(record); }

  // As many cells as the header has; a spreadsheet's empty cells after them do no harm.
  bool cells_fit(const CsvRow& row) {
    const std::size_t wanted = header_.columns().size();
    const auto& cells = row.cells;
    if (cells.size() < wanted) {
      problem(line_name(row) + ": " + count_text(static_cast<int>(cells.size()), "cell") +
              ", the header has " + std::to_string(wanted));
      return false;
    }
    // Only cells past the header's width are looked at, and one that holds anything, even a blank,
    // refuses the row.
    if (std::any_of(cells.begin() + static_cast<std::ptrdiff_t>(wanted), cells.end(),
                    [](const std::string& c) { return !c.empty(); })) {
      problem(line_name(row) + ": more cells than the header has");
      return false;
    }
    return true;
  }

  std::optional<int> record_number(const CsvRow& row) {
    const std::string cell = trimmed(row.cells[static_cast<std::size_t>(header_.record_column())]);
    // The digit and length tests come before stoi, so it sees at most 99999 and can neither throw
    // nor overflow. "00012" is taken as 12, while "32767", "-1" and an empty cell are refused.
    if (cell.empty() || cell.size() > 5 ||
        cell.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(cell) > kLargestRecord) {
      problem(line_name(row) + ": " + std::string(kRecordColumn) + " " + quoted(cell) +
              " is no record number");
      return std::nullopt;
    }
    const int record = std::stoi(cell);
    const auto [at, added] = lines_.emplace(record, row.line);
    if (!added) {
      problem(line_name(row) + ": " + record_name(record) + " is on line " +
              std::to_string(at->second) + " too");
      return std::nullopt;
    }
    return record;
  }

  // The key field, where the sheet has it, still names the record exported.
  bool same_key(const CsvRow& row, int record, const db::RecordValues& now) {
    // A differing key refuses the whole row, as its other cells may belong to another record. It
    // also means the first key field is never changed from a sheet: a row that gets past this
    // check has the stored key.
    const int field = db::first_key_field(file_);
    const int column = header_.column_of(field);
    // Without the key column there is nothing to compare, and the row is matched by its record
    // number alone.
    if (column < 0) return true;
    const std::string sheet = trailing_blanks_cut(
        cell_value(file_, field, row.cells[static_cast<std::size_t>(column)]));
    const std::string& stored = now.values[static_cast<std::size_t>(field)];
    if (sheet == stored) return true;
    problem(record_name(record) + " " + header_.columns()[static_cast<std::size_t>(column)].label +
            " " + quoted(sheet) + ": the record changed since the export (the record has " +
            quoted(stored) + ")");
    return false;
  }

  int file_;
  std::string name_;
  const Header& header_;
  const RecordLookup& records_;
  SheetEdits& out_;
  std::map<int, int> lines_;      // record number: the line it is on
  std::map<int, int> differing_;  // field left out: its cells that differ
};

}  // namespace

SheetEdits sheet_edits(int file, const CsvTable& sheet, const RecordLookup& records) {
  SheetEdits out;
  if (sheet.rows.empty()) {
    out.problems.push_back("the sheet is empty: it has no header");
    return out;
  }
  const Header header(file, sheet, out.problems);
  // Rows are read only under a sound header, since a bad column would make the cells' meaning
  // uncertain.
  if (!out.problems.empty()) return out;
  RowReader reader(file, header, records, out);
  // Row 0 is the header. A problem in one row does not stop the rest, so a single pass reports
  // them all, and the notes come last because their counts cover the whole sheet.
  for (std::size_t r = 1; r < sheet.rows.size(); ++r) reader.read(sheet.rows[r]);
  reader.note_left_out();
  return out;
}

}  // namespace tools
