// The CSV of the tools: what the export writes reads back as it was, and what
// spreadsheets write back reads as they meant it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "csv.h"
#include "export_form.h"
#include "state/file_spec.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Keeps the cells alone, so a comparison through it says nothing of line numbers or of a refusal;
// tests that care about those look at the table itself.
Rows cells_of(const tools::CsvTable& table) {
  Rows rows;
  for (const tools::CsvRow& row : table.rows) rows.push_back(row.cells);
  return rows;
}

TEST(Csv, ReadsWhatSpreadsheetsWriteBack) {
  struct Case {
    const char* name;
    std::string text;
    Rows rows;
  } cases[] = {
      {"CRLF", "A,B\r\n1,2\r\n", {{"A", "B"}, {"1", "2"}}},
      {"LF, no end", "A,B\n1,2", {{"A", "B"}, {"1", "2"}}},
      {"lone CR", "A,B\r1,2\r", {{"A", "B"}, {"1", "2"}}},
      {"byte-order mark", "\xEF\xBB\xBFRECORD,NAME\r\n", {{"RECORD", "NAME"}}},
      {"quoted cells",
       "\"SMITH, AL\",\"SAY \"\"HI\"\"\",\"\"\r\n",
       {{"SMITH, AL", "SAY \"HI\"", ""}}},
      {"line breaks inside quotes", "\"A\r\nB\",\"C\nD\"\n", {{"A\r\nB", "C\nD"}}},
      {"empty cells", ",,x,\r\n", {{"", "", "x", ""}}},
      {"a quote inside a plain cell", "O\"NEIL,5\r\n", {{"O\"NEIL", "5"}}},
      {"blank cells kept", " A , B \r\n", {{" A ", " B "}}},
      {"empty rows left out", "A\r\n\r\n,,\r\nB\r\n\r\n", {{"A"}, {"B"}}},
      {"nothing", "", {}},
      {"only the mark", "\xEF\xBB\xBF", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::CsvTable table = tools::read_csv(c.text);
    // Checked beside the rows because the last two cases expect no rows at all: a text wrongly
    // refused could otherwise pass for an empty one.
    EXPECT_EQ(table.problem, "");
    EXPECT_EQ(cells_of(table), c.rows);
  }
}

TEST(Csv, EachRowKnowsTheLineItStartsOn) {
  const tools::CsvTable table = tools::read_csv("A\r\n\"B\r\nC\"\r\n\r\nD\nE");
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.rows[0].line, 1);
  EXPECT_EQ(table.rows[1].line, 2);
  EXPECT_EQ(table.rows[2].line, 5);
  EXPECT_EQ(table.rows[3].line, 6);
}

TEST(Csv, AnUnclosedQuoteOrTextAfterAQuoteIsRefusedWithItsLine) {
  struct Case {
    std::string text;
    std::string problem;
    int line;
  } cases[] = {
      {"A\r\n\"B,C\r\nD\r\n", "a quoted cell is not closed", 2},
      {"A\r\nB\r\n\"SMITH\" JR,5\r\n", "text after the closing quote of a cell", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const tools::CsvTable table = tools::read_csv(c.text);
    EXPECT_EQ(table.problem, c.problem);
    EXPECT_EQ(table.problem_line, c.line);
  }
}

TEST(Csv, RowsWrittenReadBackAsTheyWere) {
  const std::vector<std::string> cells{"SMITH, AL", "say \"hi\"", "", "a\r\nb", "'=X", "5"};
  std::string csv;
  tools::add_csv_row(csv, cells);
  // The second call appends to the same string, so reading back also shows that one row's end and
  // the next row's start stay apart.
  tools::add_csv_row(csv, cells);
  // The cell with a line break is quoted and keeps its CRLF, while '=X goes out bare: at this
  // level the formula quote is ordinary text, neither added nor taken off.
  EXPECT_TRUE(csv.ends_with("\"a\r\nb\",'=X,5\r\n"));
  EXPECT_EQ(cells_of(tools::read_csv(csv)), (Rows{cells, cells}));
}

// Text that already looks guarded needs one more quote: '=X goes out as ''=X, since otherwise
// reading it back would strip its own quote and give =X. 'TIS and a lone quote cannot be mistaken
// for guarded text and stay as they are.
TEST(ExportForm, TheFormulaQuoteComesOffExactlyAsItWentOn) {
  struct Case {
    const char* text;
    const char* cell;
  } cases[] = {
      {"=SUM(A1)", "'=SUM(A1)"}, {"+1", "'+1"}, {"-2", "'-2"},    {"@CELL", "'@CELL"},
      {"'=X", "''=X"},           {"''", "'''"}, {"'TIS", "'TIS"}, {"'", "'"},
      {"O'NEIL", "O'NEIL"},      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tools::guarded_text(c.text), c.cell);
    EXPECT_EQ(tools::unguarded_text(c.cell), c.text);
  }
  // What a spreadsheet writes back without the quote is the text as it stands.
  EXPECT_EQ(tools::unguarded_text("=SUM(A1)"), "=SUM(A1)");
}

TEST(ExportForm, RepeatedLabelsAreNumberedAfterTheRecordColumn) {
  const std::vector<std::string> teams = tools::column_labels(state::TEAMS);
  // RECORD comes first, then 16 fields, so a field's column is its index + 1: PH (2) in column 15
  // is field 14.
  ASSERT_EQ(teams.size(), 17u);
  EXPECT_EQ(teams[0], "RECORD");
  EXPECT_EQ(teams[1], "IDNO");
  EXPECT_EQ(teams[14], "PH");
  EXPECT_EQ(teams[15], "PH (2)");
  EXPECT_EQ(teams[16], "PH (3)");
  for (int file = 0; file < state::kFileCount; ++file) {
    std::vector<std::string> labels = tools::column_labels(file);
    // Sorting puts equal labels side by side, the only place adjacent_find looks. The import finds
    // fields by label, so a repeated one would be ambiguous.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(std::adjacent_find(labels.begin(), labels.end()), labels.end()) << file;
  }
}

TEST(ExportForm, FilesAreNamedInAnyCaseWithOrWithoutTheExtension) {
  EXPECT_EQ(tools::file_number("player"), state::PLAYER);
  EXPECT_EQ(tools::file_number("TEAMS.dbr"), state::TEAMS);
  EXPECT_EQ(tools::file_number("CHARTER"), state::CHARTER);
  EXPECT_EQ(tools::file_number("GAMES"), -1);
}

}  // namespace
