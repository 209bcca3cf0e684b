// kestrel-export and kestrel-restore run as programs: arguments, exit codes, output.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/backup.h"
#include "db/specs.h"
#include "support/fixtures.h"

extern char** environ;

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program with the arguments, the text on its standard input; output captured.
Outcome run(const char* program, const std::vector<std::string>& args, const std::string& input = "") {
  TempDir io;
  write_file(io.file("in"), input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, io.file("in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, io.file("out").c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, io.file("err").c_str(), O_WRONLY | O_CREAT, 0600);
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  Outcome r;
  if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = read_file(io.file("out"));
  r.err = read_file(io.file("err"));
  return r;
}

// RFC 4180: fields split at commas, quoted fields with doubled quotes, rows ended by CRLF.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"' && field.empty()) {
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
      field.push_back(c);
    }
  }
  EXPECT_TRUE(field.empty() && row.empty()) << "the last row does not end with CRLF";
  return rows;
}

bool is_deleted(const std::string& record) {
  return record.starts_with("*D") || record.starts_with("  ");
}

// "MM/DD/YY" as the export writes it: the century is the latest not after this year.
std::string four_digit_year(const std::string& mmddyy) {
  if (mmddyy.empty()) return "";
  int yy = std::stoi(mmddyy.substr(6));
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int year = 2000 + yy <= local.tm_year + 1900 ? 2000 + yy : 1900 + yy;
  return mmddyy.substr(0, 6) + std::to_string(year);
}

// Every cell of the CSV against the record bytes read by the fixture's own decoder.
void expect_matches_records(const std::string& dir, int file, const std::vector<std::vector<std::string>>& rows) {
  const db::FileTable& table = db::file_table(file);
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows[0].size(), table.fields.size());
  for (std::size_t f = 0; f < table.fields.size(); ++f) {
    std::string_view label = table.fields[f].label;
    EXPECT_EQ(rows[0][f], label.substr(0, label.size() - 2));
  }
  const int nx_field[] = {0, db::field::kCharterNxLg, db::field::kCharterNxTm, db::field::kCharterNxAd,
                          db::field::kCharterNxPl, db::field::kCharterNxSp};
  const int nt_field[] = {0, db::field::kCharterNtLg, db::field::kCharterNtTm, db::field::kCharterNtAd,
                          db::field::kCharterNtPl, db::field::kCharterNtSp};
  auto charter = testing_support::read_record(dir, state::CHARTER, 1);
  int last = file == state::CHARTER ? 1 : charter.integer(nx_field[file]) - 1;
  int live = file == state::CHARTER ? 1 : charter.integer(nt_field[file]);
  ASSERT_EQ(static_cast<int>(rows.size()) - 1, live);
  std::size_t row = 1;
  for (int r = file == state::CHARTER ? 1 : 2; r <= last; ++r) {
    auto rec = testing_support::read_record(dir, file, r);
    if (file != state::CHARTER && is_deleted(rec.bytes())) continue;
    ASSERT_LT(row, rows.size());
    for (std::size_t f = 0; f < table.fields.size(); ++f) {
      SCOPED_TRACE(std::to_string(r) + ":" + std::string(table.fields[f].label));
      const std::string& cell = rows[row][f];
      int field = static_cast<int>(f);
      switch (table.fields[f].type) {
        case state::kTypeDate:
        case state::kTypeStamp: EXPECT_EQ(cell, four_digit_year(rec.date(field))); break;
        case state::kTypeText:
        case state::kTypeName: EXPECT_EQ(cell, rec.text(field)); break;
        default: EXPECT_EQ(std::stod(cell), rec.number(field)) << cell;
      }
    }
    ++row;
  }
}

TEST(Export, EverySampleFileRoundTripsThroughACsvParser) {
  TempDir dir;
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
  EXPECT_EQ(read_file(dir.file("p.csv")), run(EXPORT_PROGRAM, {dir.path(), "PLAYER"}).out);
}

TEST(Export, TextsDatesNumbersAndDeletedRecords) {
  TempDir dir;
  testing_support::DataSet data(dir.path());
  data.add(state::PLAYER).set("NAME", "M\x9A" "LLER, \"AL\"").set("DUES", 45.5).set("BB", -2)
      .set("D.O.B", "03/15/86");
  data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
  data.add(state::PLAYER).set("NAME", "\xE1" "ETA");
  data.write();
  Outcome r = run(EXPORT_PROGRAM, {dir.path(), "PLAYER"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\r\n\"M\xC3\x9CLLER, \"\"AL\"\"\","), std::string::npos);
  auto rows = parse_csv(r.out);
  ASSERT_EQ(rows.size(), 3u);
  const int name = 0, dob = db::field::kPlayerDob, dues = db::field::kPlayerDues, bb = 23;
  EXPECT_EQ(rows[1][name], "M\xC3\x9CLLER, \"AL\"");
  EXPECT_EQ(rows[1][dob], "03/15/1986");
  EXPECT_EQ(rows[1][dues], "45.5");
  EXPECT_EQ(rows[1][bb], "-2");
  EXPECT_EQ(rows[2][name], "\xC3\x9F" "ETA");  // CP437 E1h is sharp s
  EXPECT_EQ(rows[2][dob], "");                 // no date
  EXPECT_EQ(rows[2][dues], "0");
}

TEST(Tools, HelpBadArgumentsAndUnreadableFiles) {
  TempDir dir;
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
    const char* out;  // expected in standard output
    const char* err;  // expected in standard error
  };
  const std::string missing = dir.file("missing");
  const Case cases[] = {
      {EXPORT_PROGRAM, {"--help"}, 0, "usage: kestrel-export", ""},
      {EXPORT_PROGRAM, {}, 2, "", "usage: kestrel-export"},
      {EXPORT_PROGRAM, {dir.path(), "GAMES"}, 2, "", "unknown file GAMES"},
      {EXPORT_PROGRAM, {missing, "TEAMS"}, 1, "", "cannot open"},
      {EXPORT_PROGRAM, {dir.path(), "TEAMS", dir.file("no/such/dir.csv")}, 1, "", "cannot"},
      {RESTORE_PROGRAM, {"--help"}, 0, "usage: kestrel-restore", ""},
      {RESTORE_PROGRAM, {}, 2, "", "usage: kestrel-restore"},
      {RESTORE_PROGRAM, {"--yes", dir.path()}, 2, "", "usage: kestrel-restore"},
      {RESTORE_PROGRAM, {missing}, 1, "", "is not a readable data directory"},
      {RESTORE_PROGRAM, {dir.path(), "3"}, 1, "", "no backup 3"},
      {RESTORE_PROGRAM, {dir.path()}, 0, "no backups in", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + (c.args.empty() ? "" : c.args.back()));
    Outcome r = run(c.program, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

class Restore : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.file("PLAYER.DBR"), old_bytes);
    made = db::make_backup(dir.path(), "zero-paid", {"PLAYER.DBR", "PLAYER.DEL"}, 1700000000);
    ASSERT_EQ(made.error, 0);
    write_file(dir.file("PLAYER.DBR"), new_bytes);
    write_file(dir.file("PLAYER.DEL"), "made by the job");
  }
  TempDir dir;
  const std::string old_bytes = std::string("old\0player\xFF", 11);
  const std::string new_bytes = "new player";
  db::BackupResult made;
};

TEST_F(Restore, ListsTheBackupsWithDateJobAndFiles) {
  Outcome r = run(RESTORE_PROGRAM, {dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  1  " + made.info.created + "  zero-paid"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PLAYER.DBR PLAYER.DEL(absent)"), std::string::npos) << r.out;
}

TEST_F(Restore, AskedAndAnsweredNoRestoresNothing) {
  Outcome r = run(RESTORE_PROGRAM, {dir.path(), "1"}, "n\n");
  EXPECT_EQ(r.status, 1);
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
  ASSERT_EQ(backups.size(), 2u);
  db::BackupInfo before;
  ASSERT_EQ(db::check_backup(dir.path(), backups[1], before), "");
  EXPECT_EQ(before.job, "before-restore");
  EXPECT_EQ(read_file(dir.file("BACKUP/" + backups[1] + "/PLAYER.DBR")), new_bytes);
  EXPECT_NE(r.out.find("restored 2 files"), std::string::npos) << r.out;
}

TEST_F(Restore, ADamagedBackupIsRefusedAndNothingChanges) {
  write_file(dir.file("BACKUP/" + made.info.folder + "/PLAYER.DBR"), std::string("old\0playeR\xFF", 11));
  Outcome r = run(RESTORE_PROGRAM, {"--yes", dir.path(), "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("refused: the copy of PLAYER.DBR is damaged"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), new_bytes);
  EXPECT_EQ(read_file(dir.file("PLAYER.DEL")), "made by the job");
  EXPECT_EQ(db::list_backups(dir.path()).size(), 1u);
  // The list says so too.
  EXPECT_NE(run(RESTORE_PROGRAM, {dir.path()}).out.find("DAMAGED: the copy of PLAYER.DBR is damaged"),
            std::string::npos);
}

// What is no regular file of a backup is refused at once, never followed or waited on.
TEST_F(Restore, ALinkOrFifoInABackupIsRefusedWithoutWaiting) {
  TempDir outside;
  write_file(outside.file("secret"), std::string(11, 'S'));
  const std::string folder = dir.file("BACKUP/" + made.info.folder);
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
    std::filesystem::rename(entry, kept);
    c.make(entry, outside.file("secret"));
    Outcome r = run(RESTORE_PROGRAM, {"--yes", dir.path(), "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir.file("PLAYER.DBR")), new_bytes);
    std::filesystem::remove(entry);
    std::filesystem::rename(kept, entry);
  }
}

TEST(Export, ARecordFileThatIsAFifoIsRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("TEAMS.DBR").c_str(), 0600), 0);
  Outcome r = run(EXPORT_PROGRAM, {dir.path(), "TEAMS"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
}

}  // namespace
