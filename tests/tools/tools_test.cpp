// kestrel-export and kestrel-restore run as programs: arguments, exit codes, output; and
// the tools that write a plan over a folder a job was cut short in.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/backup.h"
#include "db/restore.h"
#include "db/running_job.h"
#include "db/specs.h"
#include "support/fault_fs.h"
#include "support/file_check.h"
#include "support/fixtures.h"
#include "support/run_program.h"
#include "system/folder_lock.h"
#include "system/sys_io.h"

namespace {

using testing_support::Outcome;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Passes the call on to the shared program runner. The input is what the program reads as its
// answer to a question, such as "y\n" or "n\n"; tests that expect no question leave it empty.
Outcome run(const char* program, const std::vector<std::string>& args,
            const std::string& input = "") {
  return testing_support::run_program(program, args, input);
}

// RFC 4180: fields split at commas, quoted fields with doubled quotes, rows ended by CRLF.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  // One pass over the text with a single state, inside or outside quotes. A field moves into row
  // at a comma, and a row moves into rows at CRLF, so whatever is left in field or row at the end
  // belongs to a row that was never closed.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // The doubled quote must be tested before the closing one, or the first quote of a pair
      // would end the field. For the cell "A ""B""" the last three quotes are read as one pair,
      // which gives a quote, and then the closing quote. The bound makes a quote at the very end
      // of the text a closing one.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"' && field.empty()) {
      // A quote opens a quoted field only while the field is still empty. Further on in an
      // unquoted field it is an ordinary character and is kept, as in 'TIS "X.
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
      ++i;
    } else {
      // A CR or LF on its own also lands here and becomes part of the field. Rows ended by a bare
      // LF would therefore run together and show up in the row count or in the check after the
      // loop.
      field.push_back(c);
    }
  }
  // Each CRLF clears both field and row, so text that ends with one leaves both empty. This is an
  // EXPECT, so the rows found so far are still returned. Empty text passes here and returns no
  // rows, which is why callers check the row count before they index.
  EXPECT_TRUE(field.empty() && row.empty()) << "the last row does not end with CRLF";
  return rows;
}

// A record counts as deleted when its bytes start with *D or with two spaces. Shorter contents
// match neither, since starts_with compares the whole prefix.
bool is_deleted(const std::string& record) {
  return record.starts_with("*D") || record.starts_with("  ");
}

// "MM/DD/YY" as the export writes it: the century is the latest not after this year.
std::string four_digit_year(const std::string& mmddyy) {
  // A field without a date must stay an empty cell; the conversion below would throw on an empty
  // string.
  if (mmddyy.empty()) return "";
  int yy = std::stoi(mmddyy.substr(6));
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900. The year 86 gives 2086, which lies after this year, so it becomes
  // 1986; 05 gives 2005 and stays. The result follows the clock of the machine running the test,
  // so a test that writes out a four-digit year needs one that is not near the turning point.
  int year = 2000 + yy <= local.tm_year + 1900 ? 2000 + yy : 1900 + yy;
  return mmddyy.substr(0, 6) + std::to_string(year);
}

// Every cell of the CSV against the record bytes read by the fixture's own decoder: the
// record number as the screens show it, then the fields in order, each headed by its label
// (TEAMS' second and third PH numbered).
void expect_matches_records(const std::string& dir, int file,
                            const std::vector<std::vector<std::string>>& rows) {
  // Works on three sources: the header against the field table, the row count against the counters
  // in CHARTER, and the cells against the records. An ASSERT here returns from this helper only,
  // so the caller still goes on to its next file.
  const db::FileTable& table = db::file_table(file);
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows[0].size(), table.fields.size() + 1);
  EXPECT_EQ(rows[0][0], "RECORD");
  for (std::size_t f = 0; f < table.fields.size(); ++f) {
    // The labels in the table are compared without their last two characters.
    std::string label(table.fields[f].label.substr(0, table.fields[f].label.size() - 2));
    // Field 13 keeps the plain label; field 14 gets " (2)" and field 15 gets " (3)", so the
    // repeated headings can be told apart.
    if (file == state::TEAMS && f > 13) label += " (" + std::to_string(f - 12) + ")";
    EXPECT_EQ(rows[0][f + 1], label);
  }
  // This array and the next are indexed by file number, so their entries must stay in the order of
  // the file numbers. CHARTER is never looked up in them: the conditionals below take 1 for it.
  const int nx_field[] = {0,
                          db::field::kCharterNxLg,
                          db::field::kCharterNxTm,
                          db::field::kCharterNxAd,
                          db::field::kCharterNxPl,
                          db::field::kCharterNxSp};
  const int nt_field[] = {0,
                          db::field::kCharterNtLg,
                          db::field::kCharterNtTm,
                          db::field::kCharterNtAd,
                          db::field::kCharterNtPl,
                          db::field::kCharterNtSp};
  // The first record of CHARTER holds the counters of the other files, so it is read whichever
  // file is being checked.
  auto charter = testing_support::read_record(dir, state::CHARTER, 1);
  // The first counter is the next free record, so the last one in use is one below it. With 5
  // there, records 2 to 4 are read, which the export numbers 1 to 3. The second counter is the
  // number of live records: 2 if one of those three is deleted.
  int last = file == state::CHARTER ? 1 : charter.integer(nx_field[file]) - 1;
  int live = file == state::CHARTER ? 1 : charter.integer(nt_field[file]);
  ASSERT_EQ(static_cast<int>(rows.size()) - 1, live);
  std::size_t row = 1;
  // In files other than CHARTER the data starts at record 2, and the number in the CSV is one less
  // than the place in the file. CHARTER has its single record at 1, so its row carries the number
  // 0.
  for (int r = file == state::CHARTER ? 1 : 2; r <= last; ++r) {
    auto rec = testing_support::read_record(dir, file, r);
    // A deleted record uses up a record number but no row, so the loop moves on without advancing
    // row. That is how gaps in the RECORD column come about.
    if (file != state::CHARTER && is_deleted(rec.bytes())) continue;
    // The row count was checked against a counter, while this loop goes by the marks in the
    // records. If the two disagree, this stops the loop before it indexes past the rows.
    ASSERT_LT(row, rows.size());
    EXPECT_EQ(rows[row][0], std::to_string(r - 1));
    for (std::size_t f = 0; f < table.fields.size(); ++f) {
      SCOPED_TRACE(std::to_string(r) + ":" + std::string(table.fields[f].label));
      const std::string& cell = rows[row][f + 1];
      int field = static_cast<int>(f);
      switch (table.fields[f].type) {
        case state::kTypeDate:
        case state::kTypeStamp: EXPECT_EQ(cell, four_digit_year(rec.date(field))); break;
        case state::kTypeText:
        case state::kTypeName: EXPECT_EQ(cell, rec.text(field)); break;
        // Numbers are compared by value, so 45.50 would pass for 45.5. How a number is spelled is
        // checked by the tests with fixed expected strings. An empty cell makes stod throw, which
        // fails the test.
        default: EXPECT_EQ(std::stod(cell), rec.number(field)) << cell;
      }
    }
    ++row;
  }
}

TEST(Export, EverySampleFileRoundTripsThroughACsvParser) {
  TempDir dir;
  // The sample program fills the empty folder first; each export below reads what it made.
  ASSERT_EQ(run(SAMPLE_PROGRAM, {dir.path()}).status, 0);
  for (int file = 0; file < state::kFileCount; ++file) {
    SCOPED_TRACE(file);
    std::string name(db::file_name(file));
    Outcome r = run(EXPORT_PROGRAM, {dir.path(), name});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_matches_records(dir.path(), file, parse_csv(r.out));
  }
  // Into a file, the file named in lower case.
  ASSERT_EQ(run(EXPORT_PROGRAM, {dir.path(), "player", dir.file("p.csv")}).status, 0);
  // One comparison covers two things: the file name is taken in either case, and the output
  // written to a file has the same bytes as standard output.
  EXPECT_EQ(read_file(dir.file("p.csv")), run(EXPORT_PROGRAM, {dir.path(), "PLAYER"}).out);
}

TEST(Export, TextsDatesNumbersAndDeletedRecords) {
  TempDir dir;
  testing_support::DataSet data(dir.path());
  // This name holds a comma, quotes and a byte above 7Fh, so it needs quoting, doubling and
  // conversion at once. In CP437 9Ah is a capital U with two dots, U+00DC, which is C3 9C in
  // UTF-8.
  data.add(state::PLAYER)
      .set("NAME",
           "M\x9A"
           "LLER, \"AL\"")
      .set("DUES", 45.5)
      .set("BB", -2)
      .set("D.O.B", "03/15/86");
  // The deleted record stands between two live ones, so the rows must be numbered 1 and 3. Were it
  // the last one, a tool that simply counted its rows would pass as well.
  data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
  // The literal is split because a hex escape takes in every hex digit that follows: with the E of
  // ETA joined on, it would no longer be the single byte E1h. The expected value below is split
  // for the same reason.
  data.add(state::PLAYER)
      .set("NAME",
           "\xE1"
           "ETA");
  data.write();
  Outcome r = run(EXPORT_PROGRAM, {dir.path(), "PLAYER"});
  ASSERT_EQ(r.status, 0) << r.err;
  // This looks at the raw bytes, because the parser below undoes the quoting. The CRLF in front
  // ties the match to the start of a row.
  EXPECT_NE(r.out.find("\r\n1,\"M\xC3\x9CLLER, \"\"AL\"\"\","), std::string::npos);
  auto rows = parse_csv(r.out);
  // The header and the two live records.
  ASSERT_EQ(rows.size(), 3u);
  // Column 0 is the record number; field k is column k + 1.
  const int name = 1, dob = db::field::kPlayerDob + 1, dues = db::field::kPlayerDues + 1, bb = 24;
  EXPECT_EQ(rows[1][0], "1");
  EXPECT_EQ(rows[2][0], "3");  // record 2 is deleted
  EXPECT_EQ(rows[1][name], "M\xC3\x9CLLER, \"AL\"");
  EXPECT_EQ(rows[1][dob], "03/15/1986");
  EXPECT_EQ(rows[1][dues], "45.5");
  EXPECT_EQ(rows[1][bb], "-2");
  EXPECT_EQ(rows[2][name],
            "\xC3\x9F"
            "ETA");             // CP437 E1h is sharp s
  EXPECT_EQ(rows[2][dob], "");  // no date
  // A number that was never set comes out as 0, whereas a date that was never set is an empty
  // cell.
  EXPECT_EQ(rows[2][dues], "0");
}

// Texts a spreadsheet would run as formulas are exported after a single quote; numbers,
// also negative ones, and texts that start otherwise stay as they are.
TEST(Export, FormulaTextsGetAQuoteAndNumbersStayNumbers) {
  TempDir dir;
  testing_support::DataSet data(dir.path());
  // (A tab or a carriage return in a record is a PC glyph in the CSV, never a control.)
  // A text that starts with the quote before a formula start gets one more, so that the
  // quote that reading takes off is never the text's own.
  const char* names[] = {"=SUM(A1:A9)", "+1", "-2", "@CELL", "O'NEIL, =X", "'=X", "'TIS"};
  // Each record also gets negative numbers. They start with a minus sign just as the text -2 does,
  // so only the type of the field can decide which of them gets the quote.
  for (const char* name : names)
    data.add(state::PLAYER).set("NAME", name).set("BB", -3).set("DUES", -1.5);
  data.write();
  Outcome r = run(EXPORT_PROGRAM, {dir.path(), "PLAYER"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = parse_csv(r.out);
  ASSERT_EQ(rows.size(), std::size(names) + 1);
  // Entry k belongs to names[k]. O'NEIL, =X stays because its equals sign is not at the start, and
  // 'TIS stays because no formula start follows its quote; '=X has both and gets a second quote.
  const char* expected[] = {"'=SUM(A1:A9)", "'+1", "'-2", "'@CELL", "O'NEIL, =X", "''=X", "'TIS"};
  for (std::size_t k = 0; k < std::size(names); ++k) {
    EXPECT_EQ(rows[k + 1][1], expected[k]);
    EXPECT_EQ(rows[k + 1][24], "-3");
    EXPECT_EQ(rows[k + 1][db::field::kPlayerDues + 1], "-1.5");
  }
}

// The output is never one of the data folder's files, under any name or through a link;
// "-" is standard output.
TEST(Export, AnOutputThatIsADataFileIsRefusedAndDashIsStandardOutput) {
  TempDir dir;
  testing_support::DataSet data(dir.path());
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  data.write();
  write_file(dir.file("KS.INI"), "configuration");
  std::filesystem::create_symlink(dir.file("PLAYER.DBR"), dir.file("link.csv"));
  // A hard link has no target that could be resolved, so comparing paths cannot tell that hard.csv
  // is TEAMS.DBR. It also points at another file than the one exported: any data file of the
  // folder is refused, not just the source.
  std::filesystem::create_hard_link(dir.file("TEAMS.DBR"), dir.file("hard.csv"));
  // The contents are taken before the runs and compared after all of them, so an output that was
  // opened and emptied before the refusal would be noticed.
  const std::string player = read_file(dir.file("PLAYER.DBR"));
  const std::string teams = read_file(dir.file("TEAMS.DBR"));
  const std::string ini = read_file(dir.file("KS.INI"));
  for (const std::string& output :
       {dir.file("PLAYER.DBR"), dir.path() + "/./PLAYER.DBR", dir.file("link.csv"),
        dir.file("hard.csv"), dir.file("KS.INI")}) {
    SCOPED_TRACE(output);
    Outcome r = run(EXPORT_PROGRAM, {dir.path(), "PLAYER", output});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is a data file of"), std::string::npos) << r.err;
  }
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), player);
  EXPECT_EQ(read_file(dir.file("TEAMS.DBR")), teams);
  EXPECT_EQ(read_file(dir.file("KS.INI")), ini);

  Outcome dash = run(EXPORT_PROGRAM, {dir.path(), "PLAYER", "-"});
  ASSERT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(dash.out, run(EXPORT_PROGRAM, {dir.path(), "PLAYER"}).out);
  // A tool that took the dash for a file name would have created it in the current directory.
  EXPECT_FALSE(std::filesystem::exists("-"));
  // A file of the folder that is not the suite's may be written, and written again.
  ASSERT_EQ(run(EXPORT_PROGRAM, {dir.path(), "PLAYER", dir.file("player.csv")}).status, 0);
  // The second run finds the file already there. The comparison below shows that it was replaced
  // and not added to.
  ASSERT_EQ(run(EXPORT_PROGRAM, {dir.path(), "PLAYER", dir.file("player.csv")}).status, 0);
  EXPECT_EQ(read_file(dir.file("player.csv")), dash.out);
}

TEST(Tools, HelpBadArgumentsAndUnreadableFiles) {
  TempDir dir;
  // The expected texts are searched for as parts of the output. An empty one is found in any
  // output, so it means that this stream is not checked, not that it must be empty.
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
    const char* out;  // expected in standard output
    const char* err;  // expected in standard error
  };
  const std::string missing = dir.file("missing");
  // Status 2 stands for arguments that cannot be used and 1 for work that failed. A missing folder
  // is 1 for the export and restore programs but 2 for the import and rename programs, and scripts
  // may depend on that difference.
  const Case cases[] = {
      {EXPORT_PROGRAM, {"--help"}, 0, "usage: kestrel-export", ""},
      {EXPORT_PROGRAM, {}, 2, "", "usage: kestrel-export"},
      {EXPORT_PROGRAM, {dir.path(), "GAMES"}, 2, "", "unknown file GAMES"},
      {EXPORT_PROGRAM, {missing, "TEAMS"}, 1, "", "cannot open"},
      {EXPORT_PROGRAM, {dir.path(), "TEAMS", dir.file("no/such/dir.csv")}, 1, "", "cannot"},
      {RESTORE_PROGRAM, {"--help"}, 0, "usage: kestrel-restore", ""},
      {RESTORE_PROGRAM, {}, 2, "", "usage: kestrel-restore"},
      {RESTORE_PROGRAM,
       {"--yes", dir.path()},
       2,
       "",
       "--yes goes with a backup to restore\nusage:"},
      {RESTORE_PROGRAM, {dir.path(), "--frob", "1"}, 2, "", "unknown option --frob\nusage:"},
      {RESTORE_PROGRAM, {dir.path(), "1", "2"}, 2, "", "too many arguments"},
      {RESTORE_PROGRAM, {missing}, 1, "", "is not a readable data directory"},
      {RESTORE_PROGRAM, {dir.path(), "3"}, 1, "", "no backup 3"},
      {RESTORE_PROGRAM, {dir.path()}, 0, "no backups in", ""},
      {IMPORT_PROGRAM, {"--help"}, 0, "usage: kestrel-import", ""},
      {IMPORT_PROGRAM, {dir.path(), "PLAYER"}, 2, "", "too few arguments\nusage: kestrel-import"},
      {IMPORT_PROGRAM, {dir.path(), "PLAYER", "a.csv", "b.csv"}, 2, "", "too many arguments"},
      {IMPORT_PROGRAM, {dir.path(), "GAMES", "a.csv"}, 2, "", "unknown file GAMES"},
      {IMPORT_PROGRAM, {missing, "PLAYER", "a.csv"}, 2, "", "is not a folder"},
      {IMPORT_PROGRAM, {dir.path(), "PLAYER", missing, "--apply"}, 1, "", "cannot open"},
      {RENAME_PROGRAM, {"--help"}, 0, "usage: kestrel-rename", ""},
      {RENAME_PROGRAM,
       {dir.path(), "team", "CUBS"},
       2,
       "",
       "too few arguments\nusage: kestrel-rename"},
      {RENAME_PROGRAM, {dir.path(), "team", "A", "B", "C"}, 2, "", "too many arguments"},
      {RENAME_PROGRAM, {dir.path(), "squad", "A", "B"}, 2, "", "unknown kind squad"},
      {RENAME_PROGRAM, {dir.path(), "team", " ", "B"}, 2, "", "must not be blank"},
      {RENAME_PROGRAM, {dir.path(), "team", "A", ""}, 2, "", "must not be blank"},
      {RENAME_PROGRAM, {missing, "team", "A", "B"}, 2, "", "is not a folder"},
      {RENAME_PROGRAM, {dir.path(), "team", "A", "B", "--apply"}, 1, "", "cannot open"},
      // --help and --version wherever they stand, before any file is looked at.
      {EXPORT_PROGRAM, {"--version"}, 0, "kestrel-export 1.4\n", ""},
      {RESTORE_PROGRAM, {missing, "--version"}, 0, "kestrel-restore 1.4\n", ""},
      {SAMPLE_PROGRAM, {"--version"}, 0, "kestrel-sample 1.4\n", ""},
      {IMPORT_PROGRAM, {missing, "--version"}, 0, "kestrel-import 1.4\n", ""},
      {RENAME_PROGRAM, {missing, "--version"}, 0, "kestrel-rename 1.4\n", ""},
      {SAMPLE_PROGRAM, {missing, "--help"}, 0, "usage: kestrel-sample", ""},
  };
  for (const Case& c : cases) {
    // Some cases have no arguments, and back() must not be called on an empty vector.
    SCOPED_TRACE(std::string(c.program) + " " + (c.args.empty() ? "" : c.args.back()));
    Outcome r = run(c.program, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));  // kestrel-sample made nothing
}

// A wrong option, wherever it stands, is named in one line before the usage.
TEST(Tools, AWrongOptionIsNamedInOneLineThenTheUsage) {
  TempDir dir;
  const std::string missing = dir.file("missing");
  struct Case {
    const char* program;
    const char* name;
    std::vector<std::string> args;
    const char* named;
  };
  // The second row passes an escape character, which must come back as a question mark: a message
  // that repeated it raw would send a control sequence to the terminal.
  const Case cases[] = {
      {SAMPLE_PROGRAM, "kestrel-sample", {"--frob", missing}, "--frob"},
      {SAMPLE_PROGRAM, "kestrel-sample", {missing, "-\x1b[2J"}, "-?[2J"},
      {EXPORT_PROGRAM, "kestrel-export", {"-x", dir.path(), "TEAMS"}, "-x"},
      {EXPORT_PROGRAM, "kestrel-export", {dir.path(), "TEAMS", "--out"}, "--out"},
      {CHECK_PROGRAM, "kestrel-check", {"--jsn", dir.path()}, "--jsn"},
      {CHECK_PROGRAM, "kestrel-check", {"--json", dir.path(), "-q"}, "-q"},
      {IMPORT_PROGRAM, "kestrel-import", {dir.path(), "PLAYER", "a.csv", "--aply"}, "--aply"},
      {RENAME_PROGRAM, "kestrel-rename", {dir.path(), "team", "A", "B", "--marge"}, "--marge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const Outcome r = run(c.program, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The usage is fetched from the program itself, so a change to its wording needs no change
    // here. The comparison below then covers the whole of standard error, so an extra line fails
    // too.
    const std::string usage = run(c.program, {"--help"}).out;
    EXPECT_EQ(r.err, std::string(c.name) + ": unknown option " + c.named + "\n" + usage);
  }
}

// Starts each test with one backup and a folder that has changed since. The backup holds the old
// PLAYER.DBR and records PLAYER.DEL as absent, so a full restore has to rewrite the first file and
// remove the second. Tests see that nothing was restored when new_bytes is still in place.
class Restore : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.file("PLAYER.DBR"), old_bytes);
    // The backup must be made before PLAYER.DEL is written, or the file would be recorded with
    // contents instead of as absent. The fixed time lets tests add backups with later times and
    // know their order.
    made = db::make_backup(dir.path(), "zero-paid", {"PLAYER.DBR", "PLAYER.DEL"}, 1700000000);
    ASSERT_EQ(made.error, 0);
    write_file(dir.file("PLAYER.DBR"), new_bytes);
    write_file(dir.file("PLAYER.DEL"), "made by the job");
  }
  TempDir dir;
  // The length is needed because the text holds a zero byte: 3 + 1 + 6 + 1 = 11. Without it the
  // string would end after "old", and the tests would not show that binary data survives.
  const std::string old_bytes = std::string("old\0player\xFF", 11);
  const std::string new_bytes = "new player";
  db::BackupResult made;
};

TEST_F(Restore, ListsTheBackupsWithDateJobFolderAndFilesWithin80Columns) {
  write_file(dir.file("TEAMS.DBR"), "teams");
  // The job name alone takes 70 columns, so together with the number and the date it cannot fit on
  // a line of 80 and the listing has to deal with it.
  db::BackupResult one = db::make_backup(dir.path(), std::string(70, 'j'), {"TEAMS.DBR"},
                                         1700000100);
  ASSERT_EQ(one.error, 0);
  Outcome r = run(RESTORE_PROGRAM, {dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The older backup is number 1. Its file count includes PLAYER.DEL, which the backup knows only
  // as absent.
  EXPECT_NE(r.out.find("  1  " + made.info.created + "  zero-paid  2 files\n     " +
                       made.info.folder + "\n     PLAYER.DBR PLAYER.DEL(absent)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  1 file\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("1 files"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("shift when old ones are pruned"), std::string::npos) << r.out;
  std::size_t start = 0;
  // Walks the output line by line; start is the first character after the previous newline, so end
  // - start is the length without the newline.
  for (std::size_t end = r.out.find('\n'); end != std::string::npos;
       start = end + 1, end = r.out.find('\n', start)) {
    EXPECT_LE(end - start, 80u) << r.out.substr(start, end - start);
  }
}

TEST_F(Restore, OptionsMayStandAnywhere) {
  // The double dash in the last order ends the options, and what follows is the folder and the
  // backup. The backup is given by its folder name, which stays the same while each restore adds a
  // backup of its own.
  const std::vector<std::vector<std::string>> orders = {
      {dir.path(), "--yes", made.info.folder},
      {dir.path(), made.info.folder, "--yes"},
      {"--yes", "--", dir.path(), made.info.folder},
  };
  for (const auto& args : orders) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    // Each round needs the new bytes again. Without this, a run that did nothing would pass on the
    // result of the round before.
    write_file(dir.file("PLAYER.DBR"), new_bytes);
    Outcome r = run(RESTORE_PROGRAM, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), old_bytes);
  }
}

TEST_F(Restore, EachRestoreIsLoggedWithItsBackupAndFiles) {
  Outcome r = run(RESTORE_PROGRAM, {dir.path(), "1", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = read_file(dir.file("KESTREL.LOG"));
  // The count of 2 takes in the file that was removed. The lines are matched from the first
  // separator on, so whatever stands before it is not compared.
  EXPECT_NE(log.find(" | restore | backup BACKUP/" + made.info.folder + " put back (2 files)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" | restore | PLAYER.DBR | restored\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" | restore | PLAYER.DEL | removed (not in the backup)\n"), std::string::npos)
      << log;
}

TEST_F(Restore, NothingIsRestoredWhileKestrelHoldsTheFolder) {
  {
    // The test process itself holds the lock, which is why the message must name its own process
    // number. The lock is released at the end of this block, and the same command then succeeds.
    sys::FolderLock running = sys::FolderLock::take(dir.path(), "KESTREL");
    ASSERT_EQ(running.status(), sys::FolderLock::Status::Held);
    Outcome r = run(RESTORE_PROGRAM, {"--yes", dir.path(), "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("KESTREL (process " + std::to_string(getpid()) + ") is running on " +
                         dir.path()),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), new_bytes);
    EXPECT_EQ(read_file(dir.file("PLAYER.DEL")), "made by the job");
    // Still one backup: the refusal comes before the restore saves the current files.
    EXPECT_EQ(db::list_backups(dir.path()).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("KESTREL.LOG")));
  }
  EXPECT_EQ(run(RESTORE_PROGRAM, {"--yes", dir.path(), "1"}).status, 0);
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), old_bytes);
}

TEST_F(Restore, AManifestNamingAFileOutsideTheSuitesDataIsRefused) {
  write_file(dir.file("KS.INI"), "settings");
  db::BackupResult crafted = db::make_backup(dir.path(), "crafted", {"PLAYER.DBR"}, 1700000100);
  ASSERT_EQ(crafted.error, 0);
  const std::string manifest = dir.file("BACKUP/" + crafted.info.folder + "/MANIFEST");
  std::string text = read_file(manifest);
  // The 5 is the length of "end 1". The closing count is raised along with the added entry, so the
  // manifest still agrees with itself and only the name can be the reason for the refusal. Had it
  // been accepted, an absent entry would mean removing KS.INI.
  text.replace(text.find("end 1"), 5, "absent KS.INI\nend 2");
  write_file(manifest, text);
  Outcome r = run(RESTORE_PROGRAM, {"--yes", dir.path(), crafted.info.folder});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the manifest names KS.INI, which is not a data file of the suite"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(dir.file("KS.INI")), "settings");
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), new_bytes);
  EXPECT_NE(run(RESTORE_PROGRAM, {dir.path()}).out.find("REFUSED: the manifest names KS.INI"),
            std::string::npos);
}

// A journal that cannot be read: the list is still shown, a restore is refused, both
// name the journal and how to set it aside, and nothing is written until it is.
TEST_F(Restore, ADamagedJournalIsNamedWithTheWayOutAndTheListStillShown) {
  const std::string journal = dir.file("BACKUP/RESTORE.JNL");
  // The journal has its heading and the backup's name but nothing after them, so it reads as cut
  // off.
  write_file(journal, "KESTREL RESTORE 1\nbackup " + made.info.folder + "\n");
  // Taken after the journal is planted, so the comparison further down shows that neither the
  // listing nor the refused restore changed anything, the journal included.
  const testing_support::Snapshot before = testing_support::snapshot(dir.path());
  const std::vector<std::string> backups = db::list_backups(dir.path());
  const std::string journal_bytes = read_file(journal);
  Outcome listed = run(RESTORE_PROGRAM, {dir.path()});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("  1  " + made.info.created + "  zero-paid  2 files\n"),
            std::string::npos)
      << listed.out;
  Outcome refused = run(RESTORE_PROGRAM, {"--yes", dir.path(), "1"});
  EXPECT_EQ(refused.status, 1);
  for (const std::string& err : {listed.err, refused.err}) {
    EXPECT_NE(err.find(journal + " is damaged"), std::string::npos) << err;
    EXPECT_NE(err.find("while " + journal + " is there, nothing is restored"), std::string::npos)
        << err;
    EXPECT_NE(err.find("set the journal aside (rename it"), std::string::npos) << err;
  }
  EXPECT_EQ(testing_support::snapshot(dir.path()), before);
  EXPECT_EQ(db::list_backups(dir.path()), backups);
  EXPECT_EQ(read_file(journal), journal_bytes);

  std::filesystem::rename(journal, journal + ".OLD");
  EXPECT_EQ(run(RESTORE_PROGRAM, {"--yes", dir.path(), "1"}).status, 0);
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), old_bytes);
}

// Kills the process at its n-th call that changes the file system.
class KillAt final : public sys::PassThroughFileSystem {
 public:
  // Counting starts at 1, so an nth of 1 stops the process before its first change.
  explicit KillAt(long nth) : PassThroughFileSystem(sys::real_file_system()), nth_(nth) {}
  int open(const std::string& path, int flags, mode_t mode) override {
    // Opening for reading changes nothing and is not counted. The step comes before the real call
    // here and in the methods below, so the call it dies at has not taken place.
    if ((flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0) step();
    return inner().open(path, flags, mode);
  }
  ssize_t write(int fd, const void* buf, std::size_t count) override {
    step();
    return inner().write(fd, buf, count);
  }
  int fsync(int fd) override {
    step();
    return inner().fsync(fd);
  }
  int rename(const std::string& from, const std::string& to) override {
    step();
    return inner().rename(from, to);
  }
  int unlink(const std::string& path) override {
    step();
    return inner().unlink(path);
  }
  int fchmod(int fd, mode_t mode) override {
    step();
    return inner().fchmod(fd, mode);
  }

 private:
  void step() {
    // SIGKILL cannot be caught, so no destructor runs and nothing is tidied up, much as when a
    // machine stops. Only the call whose number equals nth_ is hit.
    if (++count_ == nth_) raise(SIGKILL);
  }
  long nth_;
  long count_ = 0;
};

// A restore killed at each of its steps in turn: the next run of the tool leaves every
// file either as the backup has it (the journal was on disk) or untouched, never mixed.
// The backup holds the fixture's current files and an index.
TEST_F(Restore, ARestoreKilledAtAnyMomentIsFinishedByTheNextRun) {
  write_file(dir.file("PLAYER.DBI"), "index");
  db::BackupResult backup = db::make_backup(dir.path(), "reindex",
                                            {"PLAYER.DBR", "PLAYER.DBI", "PLAYER.DEL"}, 1700000100);
  ASSERT_EQ(backup.error, 0);
  const std::string later_index = "index changed later";
  // Made once and outside the child, so its writes are not among the steps counted. The restore is
  // only told its folder name.
  db::BackupResult before = db::make_backup(dir.path(), "before-restore", {"PLAYER.DBR"},
                                            1700000200);
  ASSERT_EQ(before.error, 0);
  int kills = 0;
  int finished = 0;
  // There is no upper bound because the number of steps is not known here. The loop ends when nth
  // is past the last step and the child gets through.
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE("killed at step " + std::to_string(nth));
    // Puts all three files into a state that differs from the backup, since the round before may
    // have restored them. PLAYER.DEL is removed so that the restore has to create it.
    write_file(dir.file("PLAYER.DBR"), "changed");
    write_file(dir.file("PLAYER.DBI"), later_index);
    std::filesystem::remove(dir.file("PLAYER.DEL"));
    // The kill has to hit a separate process; the parent stays alive to look at what is left in
    // the folder.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      KillAt fs(nth);
      sys::ScopedFileSystem installed(fs);
      // The child leaves with _exit so that it runs no exit handlers and does not flush output
      // buffers copied from the parent. An empty message from the restore means success.
      _exit(db::restore_with_journal(dir.path(), backup.info, before.info.folder).empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child was not killed, so every step has had its turn and the restore must have
    // succeeded.
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ++kills;
    // Run without a backup to restore: merely listing is enough to finish what was interrupted.
    Outcome next = run(RESTORE_PROGRAM, {dir.path()});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(db::restore_interrupted(dir.path()));
    finished += next.out.find("an interrupted restore of BACKUP/" + backup.info.folder +
                              " was finished") != std::string::npos;
    const std::vector<std::string> now = {
        read_file(dir.file("PLAYER.DBR")), read_file(dir.file("PLAYER.DBI")),
        std::filesystem::exists(dir.file("PLAYER.DEL")) ? read_file(dir.file("PLAYER.DEL"))
                                                        : "(none)"};
    const std::vector<std::string> restored = {new_bytes, "index", "made by the job"};
    const std::vector<std::string> untouched = {"changed", later_index, "(none)"};
    // The three files are compared together. A restored PLAYER.DBR beside the later index equals
    // neither list, so a mixture fails even though each file is whole.
    EXPECT_TRUE(now == restored || now == untouched)
        << now[0] << " | " << now[1] << " | " << now[2];
  }
  // Without these counts the test could pass while testing nothing: if the wrapper never struck,
  // the first child would finish and the loop would end at once. The second count makes sure that
  // kills also fell after the journal was in place.
  EXPECT_GT(kills, 10);
  EXPECT_GT(finished, 5);
}

TEST_F(Restore, AskedAndAnsweredNoRestoresNothing) {
  Outcome r = run(RESTORE_PROGRAM, {dir.path(), "1"}, "n\n");
  EXPECT_EQ(r.status, 1);
  // The typed answer is not echoed, so the reply follows directly after the question on the same
  // line.
  EXPECT_NE(r.out.find("Restore these files? [y/N] nothing restored"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), new_bytes);
  EXPECT_EQ(db::list_backups(dir.path()).size(), 1u);
}

TEST_F(Restore, AnsweredYesPutsBackTheOldBytesAndKeepsTheCurrentOnes) {
  Outcome r = run(RESTORE_PROGRAM, {dir.path(), made.info.folder}, "y\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), old_bytes);
  EXPECT_FALSE(std::filesystem::exists(dir.file("PLAYER.DEL")));
  // The files as they were before the restore, in a backup of their own.
  auto backups = db::list_backups(dir.path());
  // The list runs from older to newer. The fixture's backup has a fixed time in the past, so the
  // one made by this restore is the second.
  ASSERT_EQ(backups.size(), 2u);
  db::BackupInfo before;
  ASSERT_EQ(db::check_backup(dir.path(), backups[1], before), "");
  EXPECT_EQ(before.job, "before-restore");
  EXPECT_EQ(read_file(dir.file("BACKUP/" + backups[1] + "/PLAYER.DBR")), new_bytes);
  EXPECT_NE(r.out.find("restored 2 files"), std::string::npos) << r.out;
}

// A job cut short leaves its entry in BACKUP/ naming its backups. A restore that puts
// back every file the job may have written settles it as a start does (logged, removed)
// and says so; one that misses a file of the job, is refused or is answered no leaves
// it for the next start to tell.
TEST_F(Restore, ARestoreOfAllAJobCutShortMayHaveWrittenSettlesItsEntry) {
  write_file(dir.file("TEAMS.DBR"), "teams");
  const db::BackupResult teams = db::make_backup(dir.path(), "zero-paid", {"TEAMS.DBR"},
                                                 1700000100);
  // This backup is not one the job made, but it holds all three files of the fixture's backup and
  // the TEAMS one together.
  const db::BackupResult all = db::make_backup(
      dir.path(), "reindex", {"PLAYER.DBR", "PLAYER.DEL", "TEAMS.DBR"}, 1700000200);
  const db::BackupResult damaged = db::make_backup(dir.path(), "reindex", {"PLAYER.DBR"},
                                                   1700000300);
  ASSERT_EQ(teams.error + all.error + damaged.error, 0);
  // Overwritten after the backup was made, so the copy no longer matches what its manifest says.
  write_file(dir.file("BACKUP/" + damaged.info.folder + "/PLAYER.DBR"), "not the copy");
  const std::string& own = made.info.folder;
  // The job's files are those of all backups its entry names. With the fixture's and the TEAMS
  // backup that makes three: the fixture's backup holds two of them and settles nothing, while the
  // one with all three settles the job.
  struct Case {
    const char* name;
    std::vector<std::string> job_backups;  // none: an entry that cannot be read
    std::string restored;
    std::string answer;
    int status;
    std::string said;  // "" when nothing is said of the job
  } cases[] = {
      {"its own backup",
       {own},
       own,
       "y\n",
       0,
       "the job zero-paid, cut short before, is settled: every file it may have written is "
       "back whole\n"},
      {"a backup missing a file of the job",
       {own, teams.info.folder},
       own,
       "y\n",
       0,
       "the job zero-paid, cut short before, is not settled: this backup may not hold every "
       "file it wrote; the next start of KESTREL tells of it\n"},
      {"a backup of every file of the job",
       {own, teams.info.folder},
       all.info.folder,
       "y\n",
       0,
       "the job zero-paid, cut short before, is settled"},
      {"an entry that cannot be read",
       {},
       all.info.folder,
       "y\n",
       0,
       "a job cut short before is not settled"},
      {"a damaged backup", {own}, damaged.info.folder, "y\n", 1, ""},
      {"answered no", {own}, own, "n\n", 1, ""},
  };
  const std::string entry = dir.file("BACKUP/RUNNING.JNL");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.job_backups.empty()) {
      // Only the heading is there, without a job or its backups, so there is no telling which
      // files would have to be back.
      write_file(entry, "KESTREL JOB 1\n");
    } else {
      ASSERT_EQ(db::note_running_job(dir.path(), "zero-paid", c.job_backups), 0);
    }
    // The log grows from case to case. Only what is added after this size is searched, or the line
    // of an earlier case would count for this one.
    const std::size_t logged = std::filesystem::exists(dir.file("KESTREL.LOG"))
                                   ? read_file(dir.file("KESTREL.LOG")).size()
                                   : 0;
    const Outcome r = run(RESTORE_PROGRAM, {dir.path(), c.restored}, c.answer);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The expected message also decides the checks below. "is not settled" does not contain " is
    // settled", so the two outcomes stay apart.
    const bool settled = c.said.find(" is settled") != std::string::npos;
    EXPECT_EQ(std::filesystem::exists(entry), !settled);
    const std::string log = std::filesystem::exists(dir.file("KESTREL.LOG"))
                                ? read_file(dir.file("KESTREL.LOG")).substr(logged)
                                : "";
    // The log line must be there exactly when the job is settled; a line written for an unsettled
    // job fails as well.
    EXPECT_EQ(log.find(" | zero-paid | cut short: the program or the machine stopped while the "
                       "job wrote; the restore of BACKUP/" +
                       c.restored + " put back whole every file it may have written\n") !=
                  std::string::npos,
              settled)
        << log;
    if (c.said.empty()) {
      EXPECT_EQ(r.out.find("cut short before"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find("restored "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
    // Cases that do not settle the job leave the entry behind, and the next case must start
    // without it. If it is already gone, this does nothing.
    std::filesystem::remove(entry);
  }
}

// A restore cut short after its journal is finished by the next run, which settles the
// entry of a job whose files it put back.
TEST_F(Restore, AnInterruptedRestoreFinishedSettlesTheJobCutShort) {
  ASSERT_EQ(db::note_running_job(dir.path(), "zero-paid", {made.info.folder}), 0);
  const db::BackupResult before = db::make_backup(dir.path(), "before-restore", {"PLAYER.DBR"},
                                                  1700000100);
  ASSERT_EQ(before.error, 0);
  {
    // The journal is renamed into place; the first file put back is not.
    testing_support::FaultFileSystem fs;
    // Lets the first rename through and fails the second with EIO, which leaves a complete journal
    // beside files that are not yet restored.
    fs.arm({testing_support::FsCall::Rename, 2, EIO, true});
    sys::ScopedFileSystem installed(fs);
    EXPECT_NE(db::restore_with_journal(dir.path(), made.info, before.info.folder), "");
  }
  ASSERT_TRUE(db::restore_interrupted(dir.path()));
  // By now the fault is out of force, since its scope has ended. The program is given the folder
  // alone, so what it finishes comes from the journal and not from a request.
  const Outcome r = run(RESTORE_PROGRAM, {dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("the job zero-paid, cut short before, is settled"), std::string::npos)
      << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP/RUNNING.JNL")));
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), old_bytes);
}

// The tools that write a plan do not read or write a folder a job was cut short in: they
// say how to settle it, write nothing and leave the entry for that.
TEST(PlanTools, AFolderAJobWasCutShortInIsRefusedWithWhatToRun) {
  TempDir dir;
  ASSERT_EQ(run(SAMPLE_PROGRAM, {dir.path()}).status, 0);
  const db::BackupResult made = db::make_backup(dir.path(), "global-edit-PLAYER", {"PLAYER.DBR"},
                                                1700000000);
  ASSERT_EQ(made.error, 0);
  write_file(dir.file("sheet.csv"), "RECORD,SHIRTSIZE\r\n1,YL\r\n");
  const std::string folder = made.info.folder;
  // The full text is compared with what each tool writes after its own name, so any change of
  // wording in one tool has to be made in all of them and here.
  const std::string named = "the job global-edit-PLAYER was cut short in " + dir.path() +
                            " and a record it wrote may be torn (its backup: BACKUP/" + folder +
                            "): first put that backup back with kestrel-restore " + dir.path() +
                            " " + folder + ", or start KESTREL there to keep what the job " +
                            "wrote; nothing written\n";
  // The flag readable chooses how the entry is made: by the job code, naming the backup, or as a
  // bare heading. In the second case the tool cannot name a job or a backup and may only point to
  // the program to start.
  struct Case {
    const char* program;
    std::vector<std::string> args;
    bool readable;
    std::string said;
  } cases[] = {
      {IMPORT_PROGRAM,
       {dir.path(), "PLAYER", dir.file("sheet.csv"), "--apply"},
       true,
       "kestrel-import: " + named},
      {IMPORT_PROGRAM,
       {dir.path(), "PLAYER", dir.file("sheet.csv")},
       true,
       "kestrel-import: " + named},
      {RENAME_PROGRAM,
       {dir.path(), "team", "CUBS", "BRUINS", "--apply"},
       true,
       "kestrel-rename: " + named},
      {SEASON_PROGRAM,
       {dir.path(), "--cut-off", "07/31/97", "--apply"},
       true,
       "kestrel-season: " + named},
      {RENAME_PROGRAM,
       {dir.path(), "team", "CUBS", "BRUINS", "--apply"},
       false,
       "kestrel-rename: a job was cut short in " + dir.path() +
           " (BACKUP/RUNNING.JNL): start KESTREL there first, which says what to do; nothing "
           "written\n"},
  };
  const auto before = testing_support::snapshot(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    if (c.readable) {
      ASSERT_EQ(db::note_running_job(dir.path(), "global-edit-PLAYER", {folder}), 0);
    } else {
      write_file(dir.file("BACKUP/RUNNING.JNL"), "KESTREL JOB 1\n");
    }
    // Taken with the entry in place, so it shows that the tool left the entry alone too. The
    // snapshot from before the loop is compared once the entries are removed.
    const auto with_entry = testing_support::snapshot(dir.path());
    // One of the import cases runs without --apply: even a run that would only show its plan is
    // refused.
    const Outcome r = run(c.program, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.said);
    EXPECT_TRUE(testing_support::snapshot(dir.path()) == with_entry) << "the folder changed";
    std::filesystem::remove(dir.file("BACKUP/RUNNING.JNL"));
  }
  EXPECT_TRUE(testing_support::snapshot(dir.path()) == before) << "the folder changed";
}

TEST_F(Restore, ADamagedBackupIsRefusedAndNothingChanges) {
  // Only one letter differs and the length stays 11, so comparing sizes would not find the damage;
  // the contents have to be checked.
  write_file(dir.file("BACKUP/" + made.info.folder + "/PLAYER.DBR"),
             std::string("old\0playeR\xFF", 11));
  Outcome r = run(RESTORE_PROGRAM, {"--yes", dir.path(), "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("refused: the copy of PLAYER.DBR is damaged"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), new_bytes);
  EXPECT_EQ(read_file(dir.file("PLAYER.DEL")), "made by the job");
  EXPECT_EQ(db::list_backups(dir.path()).size(), 1u);
  // The list says so too.
  EXPECT_NE(
      run(RESTORE_PROGRAM, {dir.path()}).out.find("DAMAGED: the copy of PLAYER.DBR is damaged"),
      std::string::npos);
}

// What is no regular file of a backup is refused at once, never followed or waited on.
TEST_F(Restore, ALinkOrFifoInABackupIsRefusedWithoutWaiting) {
  TempDir outside;
  // As long as the real copy, 11 bytes, so a check of the size alone would not turn the link away.
  write_file(outside.file("secret"), std::string(11, 'S'));
  const std::string folder = dir.file("BACKUP/" + made.info.folder);
  // Each case swaps one entry of the backup for something else. The functions capture nothing and
  // so convert to plain pointers; those that make a FIFO have no use for the second argument.
  const struct {
    const char* what;
    const char* entry;
    void (*make)(const std::string& entry, const std::string& outside);
    const char* said;
  } cases[] = {
      {"a copy that is a link out of the folder", "PLAYER.DBR",
       [](const std::string& e, const std::string& o) { std::filesystem::create_symlink(o, e); },
       "a symbolic link"},
      {"a copy that is a FIFO", "PLAYER.DBR",
       [](const std::string& e, const std::string&) { ASSERT_EQ(mkfifo(e.c_str(), 0600), 0); },
       "not a regular file"},
      {"a manifest that is a FIFO", "MANIFEST",
       [](const std::string& e, const std::string&) { ASSERT_EQ(mkfifo(e.c_str(), 0600), 0); },
       "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string entry = folder + "/" + c.entry;
    const std::string kept = dir.file("kept");
    // The real entry is moved out of the backup and put back at the end of the round, so each case
    // starts from an intact backup with just one wrong entry.
    std::filesystem::rename(entry, kept);
    c.make(entry, outside.file("secret"));
    // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
    // here, so a program that simply opened the entry would hang and never reach the checks.
    Outcome r = run(RESTORE_PROGRAM, {"--yes", dir.path(), "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), new_bytes);
    // Removes the link itself and not the file it points to.
    std::filesystem::remove(entry);
    std::filesystem::rename(kept, entry);
  }
}

TEST(Export, ARecordFileThatIsAFifoIsRefusedWithoutWaiting) {
  TempDir dir;
  // Nothing ever writes to this FIFO, so a plain open for reading would block the export for good.
  // The refusal has to come from the kind of the file, before any contents are waited for.
  ASSERT_EQ(mkfifo(dir.file("TEAMS.DBR").c_str(), 0600), 0);
  Outcome r = run(EXPORT_PROGRAM, {dir.path(), "TEAMS"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
}

}  // namespace
