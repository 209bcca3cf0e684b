#pragma once
// CSV as the tools write it (RFC 4180: commas, quoted cells with doubled quotes, CRLF)
// and as spreadsheets write it back (LF or CRLF, a UTF-8 byte-order mark, cells quoted
// or not).

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A cell as it goes into a row: quoted when it holds a comma, a quote or a line break.
std::string csv_cell(std::string_view text);

// Appends one row of cells, ended by CRLF.
void add_csv_row(std::string& csv, const std::vector<std::string>& cells);

// One row read back, with the line it starts on (1 for the first).
struct CsvRow {
  int line = 0;
  std::vector<std::string> cells;
};

// What a CSV text holds: its rows, or why it cannot be read (and where).
struct CsvTable {
  std::vector<CsvRow> rows;  // rows whose cells are all empty are left out
  std::string problem;       // "" when the whole text was read
  int problem_line = 0;
};

// Reads a CSV text. A quote opens a quoted cell only at the start of the cell; inside an
// unquoted cell it is an ordinary character. Text after the closing quote of a cell, and
// a quoted cell that never closes, are refused.
CsvTable read_csv(std::string_view text);

}  // namespace tools
