// The sample data set made by kestrel-sample, checked against what a reindex must
// leave, computed here from the record bytes alone.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "db/specs.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace db::field;

// kestrel-sample sits next to the program binary.
int run_sample_tool(const std::string& dir) {
  // Gives the tool's exit status, or -1 when KESTREL_BINARY is not set or the tool did not exit
  // normally. The tests expect 0 for success, 1 for a refused folder and 2 for a bad option.
  const char* binary = std::getenv("KESTREL_BINARY");
  if (binary == nullptr) return -1;
  std::string tool = (std::filesystem::path(binary).parent_path() / "kestrel-sample").string();
  // The single quotes keep paths with blanks in one piece for the shell that std::system starts.
  std::string command = "'" + tool + "' '" + dir + "' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SampleTool, OptionsAreNotTakenForFolders) {
  TempDir cwd;
  const std::string here = std::filesystem::current_path().string();
  // The tool inherits this folder, so an option mistaken for a folder name would show up here.
  // KESTREL_BINARY has to be an absolute path, as a relative one would be looked up from the
  // temporary folder.
  std::filesystem::current_path(cwd.path());
  const int help = run_sample_tool("--help");
  const int bad = run_sample_tool("-x");
  // Goes back before the checks and before cwd is destroyed, so the process is not left in a
  // removed folder.
  std::filesystem::current_path(here);
  EXPECT_EQ(help, 0);
  EXPECT_EQ(bad, 2);
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path())) << "an option made a folder";
}

// The tool runs once and all tests of the suite share its folder, so a test must leave the files
// as it found them.
class Sample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    status_ = run_sample_tool(dir_->file("demo"));
  }
  static void TearDownTestSuite() { delete dir_; }
  // Stops each test if the tool failed, as the tests would otherwise read files that do not exist.
  void SetUp() override { ASSERT_EQ(status_, 0) << "kestrel-sample failed"; }
  static std::string dir() { return dir_->file("demo"); }
  static FieldReader charter() { return read_record(dir(), state::CHARTER, 1); }

  static TempDir* dir_;
  static int status_;
};
TempDir* Sample::dir_ = nullptr;
int Sample::status_ = -1;

// nt, nx and mx are field numbers in CHARTER, not values: the live count, the next free record
// number and the index capacity. Only live is an expected value. An mx of -1 means that CHARTER
// has no such field for the file.
struct CounterFields {
  int file;
  int nt;
  int nx;
  int mx;
  int live;
};
constexpr CounterFields kCounters[] = {
    {state::LEAGUE, kCharterNtLg, kCharterNxLg, -1, 6},
    {state::TEAMS, kCharterNtTm, kCharterNxTm, kCharterMxTm, 40},
    {state::ADULTS, kCharterNtAd, kCharterNxAd, kCharterMxAd, 150},
    {state::PLAYER, kCharterNtPl, kCharterNxPl, kCharterMxPl, 450},
    {state::SPONSORS, kCharterNtSp, kCharterNxSp, kCharterMxSp, 29}};

// Sorts every record into live or deleted from its bytes alone, then builds the index and list
// that a reindex would give and compares them with the files the tool wrote.
TEST_F(Sample, IndexAndDeletedListsAreWhatAReindexMustLeave) {
  FieldReader ch = charter();
  for (const CounterFields& c : kCounters) {
    int nx = ch.integer(c.nx);
    // LEAGUE has no capacity field; its index always has 16 entries.
    int mx = c.mx < 0 ? 16 : ch.integer(c.mx);
    std::vector<std::pair<std::string, int>> entries;
    std::vector<int> deleted;
    // Records start at 2 and nx is the first unused number, so with nx = 5 the loop reads 2, 3 and
    // 4.
    for (int r = 2; r < nx; ++r) {
      std::string bytes = record_bytes(dir(), c.file, r);
      // A record counts as deleted if it begins with "*D" or with two blanks.
      if (bytes.starts_with("*D") || bytes.starts_with("  ")) {
        deleted.push_back(r);
        continue;
      }
      Record rec(c.file);
      const auto& fields = db::file_table(c.file).fields;
      for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
        // Cuts each field out at its offset and length, unchanged, so that padding blanks reach
        // the key as stored.
        rec.raw(f, bytes.substr(static_cast<std::size_t>(fields[f].offset),
                                static_cast<std::size_t>(fields[f].length)));
      }
      entries.emplace_back(expected_key(rec), r);
    }
    std::string name(db::file_name(c.file));
    EXPECT_EQ(static_cast<int>(entries.size()), c.live) << name;
    EXPECT_EQ(ch.integer(c.nt), c.live) << name;
    // ADULTS, PLAYER and SPONSORS must each have a deleted record, so that their lists are not
    // tested only when empty.
    EXPECT_FALSE(deleted.empty() && c.file != state::TEAMS && c.file != state::LEAGUE) << name;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole index files.
    EXPECT_TRUE(read_file(dir() + "/" + name + ".DBI") == index_bytes(c.file, entries, mx)) << name;
    EXPECT_EQ(read_file(dir() + "/" + name + ".DEL"), del_bytes(deleted)) << name;
  }
  EXPECT_EQ(ch.integer(kCharterIxPl), 1);
  EXPECT_EQ(ch.integer(kCharterIxLg), 1);
}

TEST_F(Sample, DerivedFieldsAgreeWithTheirSources) {
  FieldReader ch = charter();
  EXPECT_EQ(ch.date(kCharterAgeCutoff), "07/31/96");
  for (int r = 2; r < ch.integer(kCharterNxTm); ++r) {
    FieldReader t = read_record(dir(), state::TEAMS, r);
    int games = t.integer(kTeamWon) + t.integer(kTeamLost) + t.integer(kTeamTied);
    EXPECT_EQ(t.number(kTeamGames), games) << r;
    // Ties count as games: 6 won, 3 lost and 1 tied give 6 / 10 = 0.6. A team without games has 0,
    // which also avoids dividing by zero.
    EXPECT_DOUBLE_EQ(t.number(kTeamPct), games == 0 ? 0.0 : t.integer(kTeamWon) / double(games));
  }
  for (int r = 2; r < ch.integer(kCharterNxPl); ++r) {
    FieldReader p = read_record(dir(), state::PLAYER, r);
    EXPECT_EQ(p.number(kPlayerOwes), p.number(kPlayerDues) - p.number(kPlayerPaid)) << r;
    std::string dob = p.date(kPlayerDob);
    int month = std::stoi(dob.substr(0, 2));
    // Age on the cutoff, July 31, 1996. As that is the last day of its month, the birth month
    // alone decides: born 07/31/85 gives 96 - 85 = 11, born 08/01/85 gives 10.
    int age = 96 - std::stoi(dob.substr(6, 2)) - (month > 7 ? 1 : 0);
    // Always two digits, so 9 is stored as "09".
    std::string expected{static_cast<char>('0' + age / 10 % 10), static_cast<char>('0' + age % 10)};
    EXPECT_EQ(p.text(kPlayerLgAge), expected) << r;
    EXPECT_GE(age, 5);
    EXPECT_LE(age, 16);
  }
}

TEST_F(Sample, HoldsNoBackupOrLogOfItsOwnMaking) {
  EXPECT_FALSE(std::filesystem::exists(dir() + "/BACKUP"));
  EXPECT_FALSE(std::filesystem::exists(dir() + "/KESTREL.LOG"));
}

TEST_F(Sample, ConfigurationAndHelpFiles) {
  std::string ini = read_file(dir() + "/KS.INI");
  ASSERT_EQ(ini.size(), 301u);
  // The file opens with a 20-character field: the two characters of the path, then 18 blanks.
  EXPECT_EQ(ini.substr(0, 20), ".\\" + std::string(18, ' '));
  std::string help = read_file(dir() + "/KESTREL.DAT");
  ASSERT_EQ(help.size() % 56, 0u);
  // The file is made of 56-byte records, and the first one starts with the number of topics, low
  // byte first. The casts keep bytes from 80h up from turning negative.
  int topics = static_cast<unsigned char>(help[0]) | static_cast<unsigned char>(help[1]) << 8;
  EXPECT_GE(topics, 10);
  // Every topic's lines lie inside the file.
  for (int t = 1; t <= topics; ++t) {
    std::string entry = help.substr(static_cast<std::size_t>(t) * 56, 56);
    int first = static_cast<unsigned char>(entry[20]) | static_cast<unsigned char>(entry[21]) << 8;
    int count = static_cast<unsigned char>(entry[22]) | static_cast<unsigned char>(entry[23]) << 8;
    EXPECT_GT(count, 1) << t;
    // Line records are numbered from 1: with first = 20 and count = 3 the last is 22, which ends
    // at byte 22 * 56 = 1232.
    EXPECT_LE(static_cast<std::size_t>(first + count - 1) * 56, help.size()) << t;
  }
}

TEST_F(Sample, RefusesToOverwriteADataSet) {
  std::string before = read_file(dir() + "/PLAYER.DBR");
  EXPECT_EQ(run_sample_tool(dir()), 1);
  EXPECT_EQ(read_file(dir() + "/PLAYER.DBR"), before);
}

// Any one of the suite's files, in any case, marks a folder as someone's data.
TEST(SampleTool, RefusesAFolderHoldingAnyOfTheSuitesFilesInAnyCase) {
  for (const char* name :
       {"charter.dbr", "Player.Dbr", "teams.del", "ks.ini", "backup", "KESTREL.LOG"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = dir.file(name);
    if (std::string(name) == "backup") {
      std::filesystem::create_directory(path);
    } else {
      write_file(path, "someone's data");
    }
    EXPECT_EQ(run_sample_tool(dir.path()), 1);
    if (std::string(name) != "backup") {
      EXPECT_EQ(read_file(path), "someone's data");
    }
    // The folder must still hold just the one entry, so the tool has to refuse before it writes
    // anything.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
  }
  // The opposite case: a folder that is not empty is accepted as long as none of its files belongs
  // to the suite.
  TempDir other;
  write_file(other.file("notes.txt"), "not the suite's");
  EXPECT_EQ(run_sample_tool(other.path()), 0);
}

}  // namespace
