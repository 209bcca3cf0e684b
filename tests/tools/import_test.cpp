// kestrel-import run as a program on a small data folder: a sheet exported, some cells
// changed as a spreadsheet would, and imported; the folder then compared byte for byte
// with the same fixture built with the changes the import should make.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "csv.h"
#include "db/plan.h"
#include "db/specs.h"
#include "support/case_names.h"
#include "support/file_check.h"
#include "support/fixtures.h"
#include "support/plan_cut_short.h"
#include "support/run_program.h"
#include "system/folder_lock.h"

namespace {

using testing_support::DataSet;
using testing_support::expect_same_files;
using testing_support::Outcome;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::today_text;
using testing_support::write_file;
using Rows = std::vector<std::vector<std::string>>;

// The fixture: three players (the second one deleted) and two teams, their computed
// fields as the program computes them.
void build(DataSet& data) {
  data.charter().set("CHARTER NAME", "RIVERTON YOUTH");
  // This is record 1. With nothing paid, OWES is DUES - PAID = 45 - 0. The note starts with a
  // minus, so its cell carries the formula quote and has to come back without showing as a change.
  data.add(state::PLAYER)
      .set("NAME", "ADAMS, TOM")
      .set("D.O.B", "03/15/14")
      .set("LG.AGE", "10")
      .set("SHIRTSIZE", "YM")
      .set("STATUS", "A")
      .set("NOTE", "-SEE COACH")
      .set("TEAM", "CUBS")
      .set("DUES", 45.0)
      .set("OWES", 45.0);
  // The deleted record keeps its number, so the next player is record 3, not 2. The export gives
  // it no row.
  data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
  data.add(state::PLAYER)
      .set("NAME", "BAKER, ANN")
      .set("D.O.B", "07/04/13")
      .set("LG.AGE", "11")
      .set("STATUS", "A")
      .set("TEAM", "BEARS")
      .set("DUES", 45.0)
      .set("PAID", 45.0);
  // GAMES is WON + LOST = 4 and PCT is 3 / 4 = 0.75. They must agree with what the import
  // computes, or untouched rows would show up as recalculated. The two PH fields set here go by
  // index because their label is repeated.
  data.add(state::TEAMS)
      .set("IDNO", "TB01")
      .set("NAME", "CUBS")
      .set("WON", 3)
      .set("LOST", 1)
      .set("GAMES", 4.0)
      .set("PCT", 0.75)
      .set(13, "555-1111")
      .set(14, "555-2222");
  data.add(state::TEAMS).set("IDNO", "TB02").set("NAME", "BEARS");
}

// The record a sheet row names: its place in the file is the RECORD number + 1.
testing_support::Record& record(DataSet& data, int file, int number) {
  // The list starts at the first record after the file's own record 0, so RECORD 1 is index 0. A
  // number below 1 would wrap round in the cast. The reference lets the expected changes be made
  // in place.
  return data.records(file)[static_cast<std::size_t>(number - 1)];
}

// Row 0 of the result is the header. The cells are as the sheet has them, formula quotes included,
// since the CSV reader does not take those off.
Rows exported(const std::string& dir, const char* file) {
  const Outcome r = testing_support::run_program(EXPORT_PROGRAM, {dir, file});
  EXPECT_EQ(r.status, 0) << r.err;
  Rows rows;
  for (const tools::CsvRow& row : tools::read_csv(r.out).rows) rows.push_back(row.cells);
  return rows;
}

// Sets the cell of a record's row (by its RECORD number) and column label.
void set_cell(Rows& rows, int record, const std::string& label, const std::string& value) {
  // An unknown label makes find return the end, so the column equals the row's size and the next
  // check stops before anything is indexed. A failed ASSERT leaves only this helper; the calling
  // test goes on.
  const auto column = std::ranges::find(rows[0], label) - rows[0].begin();
  ASSERT_LT(static_cast<std::size_t>(column), rows[0].size()) << label;
  for (auto& row : rows) {
    // The header's first cell is RECORD, so it never matches a number. The value is stored as raw
    // cell text: a caller who wants a formula kept as text must put the quote on itself.
    if (row[0] == std::to_string(record)) {
      row[static_cast<std::size_t>(column)] = value;
      return;
    }
  }
  FAIL() << "no row of record " << record;
}

// How a spreadsheet writes the sheet back: every cell quoted, LF line ends, a
// byte-order mark, as asked.
struct Form {
  // With all three false the sheet has CRLF line ends, no mark, and quotes only around the cells
  // that need them.
  bool quote_all = false;
  bool lf = false;
  bool bom = false;
};

std::string sheet_text(const Rows& rows, Form form) {
  std::string text = form.bom ? "\xEF\xBB\xBF" : "";
  for (const auto& row : rows) {
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k > 0) text += ",";
      // A cell holding a comma, a quote or a line break is quoted whatever the form asks, because
      // bare it would be split or misread.
      const bool quote = form.quote_all || row[k].find_first_of(",\"\r\n") != std::string::npos;
      std::string cell = row[k];
      // Doubles each quote inside the cell. The search resumes two places on, past both the
      // inserted quote and the original: A"B becomes A""B and goes on from index 3. Resuming any
      // earlier would find the same quote again and never end.
      for (std::size_t at = cell.find('"'); at != std::string::npos; at = cell.find('"', at + 2))
        cell.insert(at, "\"");
      text += quote ? "\"" + cell + "\"" : cell;
    }
    text += form.lf ? "\n" : "\r\n";
  }
  return text;
}

// One edit of an exported sheet and its outcome. A status other than 0 means the whole sheet is
// refused, however many of its cells are good.
struct Case {
  const char* name;
  const char* file;
  std::function<void(Rows&)> change;       // the cells the spreadsheet changes
  // Null when the records should stay as built, which covers both refusals and edits that are not
  // taken.
  std::function<void(DataSet&)> expected;  // the records as the import leaves them
  int status;
  // Each text is looked for in standard output and standard error joined together, in no
  // particular order.
  std::vector<std::string> said;  // texts on standard output or standard error
  Form form{};
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the struct would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"a text, a number and a date; OWES recalculated",
     "PLAYER",
     [](Rows& rows) {
       set_cell(rows, 1, "SHIRTSIZE", "YL");
       set_cell(rows, 1, "PAID", "20.50");
       // The date is typed without leading zeros and with a four-digit year, and is stored as
       // 07/04/12.
       set_cell(rows, 3, "D.O.B", "7/4/2012");
     },
     [](DataSet& data) {
       // OWES follows from the new PAID, 45 - 20.5 = 24.5, though the sheet's own OWES cell still
       // says 45.
       record(data, state::PLAYER, 1).set("SHIRTSIZE", "YL").set("PAID", 20.5).set("OWES", 24.5);
       record(data, state::PLAYER, 3).set("D.O.B", "07/04/12");
     },
     0,
     {"PLAYER record 1 SHIRTSIZE: \"YM\" -> \"YL\"", "PLAYER record 1 PAID: 0 -> 20.5",
      "PLAYER record 1 OWES: 45 -> 24.5 (recalculated)",
      "PLAYER record 3 D.O.B: \"07/04/2013\" -> \"07/04/2012\"", "applied;"}},
    {"a key field changed in the sheet, and a bad value in another row: both named",
     "PLAYER",
     [](Rows& rows) {
       // NAME tells whether a player's row still belongs to its record, so a difference is taken
       // as a stale sheet and not as a rename.
       set_cell(rows, 3, "NAME", "BAKER, ANNE");
       // This cell is good and would be accepted alone; it must still not be written, since one
       // bad value refuses the whole sheet.
       set_cell(rows, 1, "SHIRTSIZE", "YL");
       // The second character is the letter O, not a zero.
       set_cell(rows, 1, "PAID", "2O");
     },
     nullptr,
     1,
     {"PLAYER record 3 NAME \"BAKER, ANNE\": the record changed since the export (the record "
      "has \"BAKER, ANN\")",
      "PLAYER record 1 PAID \"2O\": not a number", "refused (2 problems); nothing written"}},
    {"a deleted record",
     "PLAYER",
     [](Rows& rows) {
       // Copying a live row keeps the other cells valid. The name is set to the deleted record's
       // own, so the refusal comes from the deletion and not from a name that differs.
       rows.push_back(rows[1]);
       rows.back()[0] = "2";
       rows.back()[1] = "GONE, AL";
     },
     nullptr,
     1,
     {"PLAYER record 2: not a live record (deleted)"}},
    {"a record past the last",
     "PLAYER",
     [](Rows& rows) {
       rows.push_back(rows[1]);
       rows.back()[0] = "9";
     },
     nullptr,
     1,
     {"PLAYER record 9: not a live record (past the last record of PLAYER (record 3))"}},
    {"an unknown column",
     "PLAYER",
     [](Rows& rows) {
       rows[0].push_back("SHOE SIZE");
       // The rows get a cell for the new column too, or each would also be reported as shorter
       // than the header.
       for (std::size_t r = 1; r < rows.size(); ++r) rows[r].push_back("5");
     },
     nullptr,
     1,
     {"column \"SHOE SIZE\" is no field of PLAYER"}},
    {"an over-long text and one outside the PC character set, each named",
     "PLAYER",
     [](Rows& rows) {
       set_cell(rows, 1, "SHIRTSIZE", "XXLARGE");
       // The three escaped bytes are one UTF-8 character, and the message has to show it whole.
       set_cell(rows, 3, "NOTE", "PAID 20 \xE2\x82\xAC");
     },
     nullptr,
     1,
     {"PLAYER record 1 SHIRTSIZE \"XXLARGE\": longer than its 4 characters",
      "PLAYER record 3 NOTE \"PAID 20 \xE2\x82\xAC\": holds \xE2\x82\xAC, which the PC character "
      "set lacks",
      "refused (2 problems)"}},
    {"a formula-quoted text: the export's quote taken off, the formula kept as text",
     "PLAYER",
     [](Rows& rows) { set_cell(rows, 3, "NOTE", "'=CALL MOM"); },
     [](DataSet& data) { record(data, state::PLAYER, 3).set("NOTE", "=CALL MOM"); },
     0,
     {"PLAYER record 3 NOTE: \"\" -> \"=CALL MOM\""}},
    {"CRLF turned to LF, a byte-order mark and every cell quoted",
     "TEAMS",
     [](Rows& rows) { set_cell(rows, 1, "PH (2)", "555-9999"); },
     [](DataSet& data) { record(data, state::TEAMS, 1).set(14, "555-9999"); },
     0,
     {"TEAMS record 1 PH (2): \"555-2222\" -> \"555-9999\""},
     {true, true, true}},
    {"a computed column edited: said once, not taken",
     "TEAMS",
     [](Rows& rows) {
       // The records have 0.75 and 0, so both cells differ, yet the column gets a single line with
       // the count. Such an edit is no refusal: the status stays 0.
       set_cell(rows, 1, "PCT", "1");
       set_cell(rows, 2, "PCT", "0.5");
     },
     nullptr,
     0,
     {"PCT: recalculated, not taken from the sheet (2 cells differ)", "nothing to change"}},
    {"a number that the computed fields follow",
     "TEAMS",
     [](Rows& rows) { set_cell(rows, 1, "WON", "5"); },
     [](DataSet& data) {
       // GAMES becomes 5 + 1 = 6 and PCT 5 / 6. The 5.0 matters: an integer division would give 0.
       record(data, state::TEAMS, 1).set("WON", 5).set("GAMES", 6.0).set("PCT", 5.0 / 6);
     },
     0,
     {"TEAMS record 1 GAMES: 4 -> 6 (recalculated)"}},
    {"a field of the index key: the index rebuilt",
     "PLAYER",
     [](Rows& rows) { set_cell(rows, 3, "TEAM", "CUBS"); },
     [](DataSet& data) {
       record(data, state::PLAYER, 3).set("TEAM", "CUBS");
       // A rebuilt index also touches the charter, so the expected folder needs today's date there
       // or the comparison would fail on the charter file.
       data.charter().set("Last File Edit", today_text());  // the reindex stores the counters
     },
     0,
     {"PLAYER: index rebuilt"}},
};

class Import : public testing::TestWithParam<Case> {};

// The sheet is imported with --apply; the folder must then hold exactly what the fixture
// with the expected changes holds (or what it held, when the import is refused or finds
// nothing), and a second import of the same sheet finds nothing to change.
TEST_P(Import, GivesTheChangesOrTheRefusalItShould) {
  const Case& c = GetParam();
  TempDir dir;
  DataSet data(dir.path());
  build(data);
  data.write();
  // The sheet comes from the folder as just written, so the case's own edits are the only
  // differences between the two.
  Rows rows = exported(dir.path(), c.file);
  c.change(rows);
  const std::string sheet = dir.file("sheet.csv");
  write_file(sheet, sheet_text(rows, c.form));

  const auto before = testing_support::data_snapshot(dir.path());
  // Run without --apply, the import must reach the same verdict as the real run, refusals
  // included, and leave the data files alone.
  const Outcome preview = testing_support::run_program(IMPORT_PROGRAM, {dir.path(), c.file, sheet});
  EXPECT_EQ(preview.status, c.status) << preview.out << preview.err;
  expect_same_files(testing_support::data_snapshot(dir.path()), before);

  const Outcome r = testing_support::run_program(IMPORT_PROGRAM,
                                                 {dir.path(), c.file, sheet, "--apply"});
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  for (const std::string& text : c.said) {
    EXPECT_NE((r.out + r.err).find(text), std::string::npos) << text << " not in:\n"
                                                             << r.out << r.err;
  }
  // The wanted state is built from scratch in a second folder, so a byte the import changes beyond
  // the expected ones shows up as a difference.
  TempDir wanted;
  DataSet expected(wanted.path());
  build(expected);
  // An empty std::function tests as false; calling it would throw.
  if (c.expected) c.expected(expected);
  expected.write();
  expect_same_files(testing_support::data_snapshot(dir.path()), testing_support::data_snapshot(wanted.path()));
  // A refused sheet would be refused again, so the check for nothing left to change holds only
  // after a successful import.
  if (c.status != 0) return;

  // The sheet file is the one already applied. Its computed cells may be out of date by now, such
  // as PCT 0.75 where the record has 5 / 6, but as they are not taken they do not count as
  // changes.
  const Outcome again = testing_support::run_program(IMPORT_PROGRAM,
                                                     {dir.path(), c.file, sheet, "--apply"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("nothing to change"), std::string::npos) << again.out;
  expect_same_files(testing_support::data_snapshot(dir.path()), testing_support::data_snapshot(wanted.path()));
}

// The case names are sentences with spaces and punctuation, while GoogleTest allows only letters,
// digits and underscores in a parameter's name.
std::string case_name(const testing::TestParamInfo<Case>& info) {
  return testing_support::case_name(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, Import, testing::ValuesIn(kCases), case_name);

// Sheets that cannot be read as the export's form are refused, each problem named by
// its column or line, and nothing is written.
TEST(ImportSheet, WhatIsNotTheExportsFormIsRefusedByColumnOrLine) {
  struct Case {
    std::string sheet;
    std::vector<std::string> said;
  } cases[] = {
      {"NAME,PAID\r\nADAMS,5\r\n", {"no RECORD column: export the file again"}},
      {"RECORD,PAID,PAID\r\n1,5,5\r\n", {"column \"PAID\" stands twice in the header"}},
      {"RECORD,,PAID\r\n1,x,5\r\n", {"column 2 has cells but no label"}},
      {"RECORD,PAID\r\n1,5\r\n1,6\r\n", {"line 3: PLAYER record 1 is on line 2 too"}},
      {"RECORD,PAID\r\nA1,5\r\n-1,5\r\n",
       {"line 2: RECORD \"A1\" is no record number", "line 3: RECORD \"-1\" is no record number"}},
      {"RECORD,PAID\r\n1\r\n3,5,7\r\n",
       {"line 2: 1 cell, the header has 2", "line 3: more cells than the header has"}},
      {"RECORD,PAID\r\n1,\"5\r\n", {"sheet.csv line 2: a quoted cell is not closed"}},
      {"", {"the sheet is empty"}},
      {"RECORD,PAID\r\n0,5\r\n", {"PLAYER record 0: not a live record (record 0 is the file's"}},
      {"RECORD,PAID\r\n1,lots\r\n", {"PLAYER record 1 PAID \"lots\": not a number"}},
  };
  // One folder serves all the cases, which works only because none of them may write to it; a case
  // that did would also upset those after it.
  TempDir dir;
  DataSet data(dir.path());
  build(data);
  data.write();
  // A full snapshot, taken before the first sheet is written, so that stray files are noticed as
  // well as changed data.
  const auto before = testing_support::snapshot(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    write_file(dir.file("sheet.csv"), c.sheet);
    const Outcome r = testing_support::run_program(
        IMPORT_PROGRAM, {dir.path(), "PLAYER", dir.file("sheet.csv"), "--apply"});
    EXPECT_EQ(r.status, 1);
    for (const std::string& text : c.said) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    auto now = testing_support::snapshot(dir.path());
    // The sheet is the test's own file and the lock file may stay behind after a run with --apply.
    // With these two set aside, the folder must be as it was.
    now.erase("sheet.csv");
    now.erase("KESTREL.LCK");
    EXPECT_EQ(now, before);
  }
}

// The sheet may come on standard input; the preview says that nothing was written.
TEST(ImportSheet, APreviewFromStandardInputWritesNothing) {
  TempDir dir;
  DataSet data(dir.path());
  build(data);
  data.write();
  const auto before = testing_support::data_snapshot(dir.path());
  // The sheet has LF line ends and only two columns: fields without a column are left alone. The
  // file name is given in lower case, but the messages use TEAMS.
  const Outcome r = testing_support::run_program(IMPORT_PROGRAM, {dir.path(), "teams", "-"},
                                                 "RECORD,NAME\n2,GRIZZLIES\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole output is compared, so an extra or reordered line fails. The index line is part of
  // the plan only, as the closing line says.
  EXPECT_EQ(r.out,
            "TEAMS record 2 NAME: \"BEARS\" -> \"GRIZZLIES\"\n"
            "TEAMS NAME: 1 change\n"
            "TEAMS: index rebuilt (a field of its key changes)\n"
            "1 change in 1 record\n"
            "nothing written: this is the plan; kestrel-import --apply writes it\n");
  expect_same_files(testing_support::data_snapshot(dir.path()), before);
  // A preview must not make the backup folder either.
  EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP")));
}

// While KESTREL holds the folder, nothing is applied; the holder is named.
TEST(ImportSheet, NothingIsAppliedWhileTheFolderIsHeld) {
  TempDir dir;
  DataSet data(dir.path());
  build(data);
  data.write();
  // A sheet that would be accepted if the folder were free, so the refusal can only come from the
  // lock.
  write_file(dir.file("sheet.csv"), "RECORD,SHIRTSIZE\r\n1,YL\r\n");
  const auto before = testing_support::data_snapshot(dir.path());
  // The lock object has to live until the program has run, since the test itself plays the holder
  // here.
  sys::FolderLock held = sys::FolderLock::take(dir.path(), "KESTREL");
  ASSERT_EQ(held.status(), sys::FolderLock::Status::Held);
  const Outcome r = testing_support::run_program(
      IMPORT_PROGRAM, {dir.path(), "PLAYER", dir.file("sheet.csv"), "--apply"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is running on"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
  expect_same_files(testing_support::data_snapshot(dir.path()), before);
}

// A plan cut short (by a kill, say) is finished by the next run, which says so, before
// the sheet is read: the preview is of the records as the finished plan left them.
TEST(ImportSheet, APlanCutShortIsFinishedBeforeTheSheetIsRead) {
  TempDir dir;
  DataSet data(dir.path());
  build(data);
  data.write();
  // The plan sets PAID to 45 for record 1 and to 0 for record 3, the reverse of what the fixture
  // has.
  const db::Plan cut = db::make_plan(dir.path(), "import-PLAYER",
                                     {{state::PLAYER, 1, db::field::kPlayerPaid, "45"},
                                      {state::PLAYER, 3, db::field::kPlayerPaid, "0"}});
  ASSERT_FALSE(cut.refused());
  testing_support::leave_plan_cut_short(cut);
  ASSERT_TRUE(db::plan_interrupted(dir.path()));
  // Record 1 agrees with the finished plan and record 3 does not. Read too early, the sheet would
  // show 0 -> 45 for record 1 and 45 -> 5 for record 3; read after the plan is finished, it gives
  // only 0 -> 5 for record 3.
  write_file(dir.file("sheet.csv"),
             "RECORD,NAME,PAID\r\n1,\"ADAMS, TOM\",45\r\n3,\"BAKER, ANN\",5\r\n");
  // There is no --apply here: an interrupted plan is finished even by a run that only previews its
  // sheet.
  const Outcome r = testing_support::run_program(IMPORT_PROGRAM,
                                                 {dir.path(), "PLAYER", dir.file("sheet.csv")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("the plan import-PLAYER that was cut short was finished\n"))
      << r.out;
  EXPECT_NE(r.out.find("PLAYER record 3 PAID: 0 -> 5\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("record 1"), std::string::npos) << r.out;
  EXPECT_FALSE(db::plan_interrupted(dir.path()));
}

// Every file of the sample set, exported and read back unchanged, has nothing to change;
// the charter's one record is record 0, its counters the program's own.
TEST(ImportSheet, EveryExportOfTheSampleReadsBackWithNothingToChange) {
  TempDir dir;
  ASSERT_EQ(testing_support::run_program(SAMPLE_PROGRAM, {dir.path()}).status, 0);
  const auto before = testing_support::snapshot(dir.path());
  for (int file = 0; file < state::kFileCount; ++file) {
    const std::string name(db::file_name(file));
    SCOPED_TRACE(name);
    const Outcome csv = testing_support::run_program(EXPORT_PROGRAM, {dir.path(), name});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const Outcome r = testing_support::run_program(IMPORT_PROGRAM,
                                                   {dir.path(), name, "-", "--apply"}, csv.out);
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared whole, so even a notice that a computed or program-kept cell differs would fail.
    // The sample's computed fields must therefore equal what the import computes.
    EXPECT_EQ(r.out, "nothing to change\n");
  }
  auto now = testing_support::snapshot(dir.path());
  // The sheets went through standard input, so the lock file is the only one to set aside.
  now.erase("KESTREL.LCK");
  EXPECT_EQ(now, before);

  Rows charter = exported(dir.path(), "CHARTER");
  set_cell(charter, 0, "ADDRESS", "12 MAIN ST");
  // A counter the program keeps: the edit is reported and dropped, and the address beside it is
  // still applied.
  set_cell(charter, 0, "NXPL", "999");
  const Outcome r = testing_support::run_program(
      IMPORT_PROGRAM, {dir.path(), "CHARTER", "-", "--apply"}, sheet_text(charter, {}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("NXPL: kept by the program, not taken from the sheet (1 cell differs)\n"
                       "CHARTER record 0 ADDRESS: \"1200 FIELDSTONE ROAD\" -> \"12 MAIN ST\"\n"),
            std::string::npos)
      << r.out;
  // Places in the file count from 1 here, so the charter's record 0 is read as 1.
  const auto record = testing_support::read_record(dir.path(), state::CHARTER, 1);
  EXPECT_EQ(record.text(1), "12 MAIN ST");
  // Still the sample's own counter, not the 999 from the sheet.
  EXPECT_EQ(record.integer(db::field::kCharterNxPl), 456);
}

}  // namespace
