// kestrel-rename run as a program: on a small folder whose records hold each name in
// every field that can hold it (and near misses that must stay), compared byte for byte
// with the same fixture built with the new names; and on the sample set, compared with
// a model that changes exactly the expected cells and rebuilds the indexes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "db/specs.h"
#include "support/case_names.h"
#include "support/file_check.h"
#include "support/fixtures.h"
#include "support/run_program.h"
#include "system/folder_lock.h"

namespace {

using testing_support::data_snapshot;
using testing_support::DataSet;
using testing_support::expect_same_files;
using testing_support::Outcome;
using testing_support::Snapshot;
using testing_support::TempDir;

// The names the fixture is built with.
struct Names {
  std::string team = "CUBS";
  std::string league = "MINORS";
  std::string sponsor = "ACME HARDWARE";
};

// Each name in every field that holds it; beside them, texts a rename must leave: a
// deleted record, another team whose name begins the same, a case that differs, a note
// that mentions the name, a league named by its GROUP.
void build(DataSet& data, const Names& n) {
  data.charter().set("CHARTER NAME", "RIVERTON YOUTH");
  data.add(state::LEAGUE)
      .set("GROUP", "MN")
      .set("NAME", n.league)
      .set("NO.TEAMS", "02")
      .set("TEAM01", "BEARS")
      .set("TEAM02", n.team);
  data.add(state::LEAGUE).set("GROUP", "MJ").set("NAME", "MAJORS").set("TEAM01", "CUBS JR");
  data.add(state::TEAMS)
      .set("IDNO", "MN01")
      .set("NAME", n.team)
      .set("LEAGUE", n.league)
      .set("SPONSOR", n.sponsor);
  data.add(state::TEAMS)
      .set("IDNO", "MN02")
      .set("NAME", "BEARS")
      .set("LEAGUE", n.league)
      .set("SPONSOR", "BEARS BAKERY");
  data.add(state::TEAMS)
      .set("IDNO", "MJ01")
      .set("NAME", "CUBS JR")
      .set("LEAGUE", "MAJORS")
      .set("SPONSOR", n.sponsor);
  data.add(state::ADULTS)
      .set("NAME", "HILL, ANN")
      .set("STATUS", "C")
      .set("POSITION", "MANAGER")
      .set("LEAGUE", n.league)
      .set("TEAM", n.team);
  data.add(state::ADULTS).set("NAME", "WEST, BO").set("LEAGUE", "MAJORS").set("TEAM", "CUBS JR");
  data.add(state::PLAYER)
      .set("NAME", "ADAMS, TOM")
      .set("STATUS", "A")
      .set("LEAGUE", n.league)
      .set("TEAM", n.team);
  data.add(state::PLAYER).set("NAME", "GONE, AL").set("LEAGUE", "MINORS").set("TEAM", "CUBS").deleted();
  data.add(state::PLAYER).set("NAME", "BAKER, ANN").set("LEAGUE", "MN").set("TEAM", "cubs");
  data.add(state::PLAYER)
      .set("NAME", "COLE, JO")
      .set("LEAGUE", n.league)
      .set("TEAM", "BEARS")
      .set("NOTE", "WAS ON THE CUBS");
  data.add(state::SPONSORS)
      .set("NAME", n.sponsor)
      .set("CURRENT LEAGUE", n.league)
      .set("CURRENT TEAM", n.team)
      .set("HISTORY1", "1995: MINORS CUBS TEAM SPONSOR");
  data.add(state::SPONSORS)
      .set("NAME", "BEARS BAKERY")
      .set("CURRENT LEAGUE", n.league)
      .set("CURRENT TEAM", "BEARS");
}

struct Case {
  const char* name;
  std::vector<std::string> args;  // after the folder
  Names expected;                 // the names the folder then holds (refused: as built)
  int status;
  std::vector<std::string> said;  // texts on standard output or standard error
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"a team: TEAMS, LEAGUE, ADULTS, PLAYER and SPONSORS",
     {"team", "CUBS", "BRUINS"},
     {.team = "BRUINS"},
     0,
     {"TEAMS record 1 NAME: \"CUBS\" -> \"BRUINS\"", "LEAGUE record 1 TEAM02: \"CUBS\" -> \"BRUINS\"",
      "ADULTS record 1 TEAM: \"CUBS\" -> \"BRUINS\"", "PLAYER record 1 TEAM: \"CUBS\" -> \"BRUINS\"",
      "SPONSORS record 1 CURRENT TEAM: \"CUBS\" -> \"BRUINS\"", "PLAYER: index rebuilt",
      "5 changes in 5 records", "applied;"}},
    {"a league: LEAGUE, TEAMS, ADULTS, PLAYER and SPONSORS",
     {"league", "MINORS", "AAA"},
     {.league = "AAA"},
     0,
     {"LEAGUE record 1 NAME: \"MINORS\" -> \"AAA\"", "SPONSORS CURRENT LEAGUE: 2 changes",
      "LEAGUE: index rebuilt", "8 changes in 8 records"}},
    {"a sponsor: SPONSORS and TEAMS",
     {"sponsor", "ACME HARDWARE", "ACME TOOL & DIE"},
     {.sponsor = "ACME TOOL & DIE"},
     0,
     {"TEAMS SPONSOR: 2 changes", "SPONSORS: index rebuilt", "3 changes in 3 records"}},
    {"trailing blanks of either name do not count",
     {"team", "CUBS  ", "BRUINS "},
     {.team = "BRUINS"},
     0,
     {"5 changes in 5 records"}},
    {"a name that names another, with --merge",
     {"team", "--merge", "CUBS", "BEARS"},
     {.team = "BEARS"},
     0,
     {"merged: \"BEARS\" names another team already (TEAMS record 2 NAME and 3 more); the records of \"CUBS\" take that name"}},
    {"an old name that no record holds: refused",
     {"team", "CUBZ", "BRUINS"},
     {},
     1,
     {"no record holds the team name \"CUBZ\"", "refused (1 problem); nothing written"}},
    {"a new name that names another team: refused",
     {"team", "CUBS", "BEARS"},
     {},
     1,
     {"\"BEARS\" names another team already (TEAMS record 2 NAME and 3 more); give --merge"}},
    {"a new name that is a league's group: refused",
     {"league", "MAJORS", "MN"},
     {},
     1,
     {"\"MN\" names another league already (PLAYER record 3 LEAGUE and 1 more)"}},
    {"a new name too long for some fields: refused, the narrowest named",
     {"league", "MINORS", "MINORS2"},
     {},
     1,
     {"\"MINORS2\" is longer than the 6 characters of LEAGUE NAME (and 1 more field)",
      "refused (1 problem)"}},
    {"an old name that is a league's group, not its name: refused",
     {"league", "MN", "AAA"},
     {},
     1,
     {"\"MN\" is held by LEAGUE record 1 GROUP, not as a league's name"}},
    {"a new name outside the PC character set: refused",
     {"sponsor", "ACME HARDWARE", "ACME \xE2\x82\xAC"},
     {},
     1,
     {"holds \xE2\x82\xAC, which the PC character set lacks"}},
};

class Rename : public testing::TestWithParam<Case> {};

// The preview writes nothing; --apply leaves exactly the fixture built with the new
// names (the reindex stores today's edit stamp), or, refused, the folder as it was.
TEST_P(Rename, GivesTheChangesOrTheRefusalItShould) {
  const Case& c = GetParam();
  TempDir dir;
  DataSet data(dir.path());
  build(data, {});
  data.write();
  const Snapshot before = testing_support::snapshot(dir.path());
  std::vector<std::string> args{dir.path()};
  args.insert(args.end(), c.args.begin(), c.args.end());

  const Outcome preview = testing_support::run_program(RENAME_PROGRAM, args);
  EXPECT_EQ(preview.status, c.status) << preview.out << preview.err;
  EXPECT_EQ(testing_support::snapshot(dir.path()), before);
  EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP")));

  args.push_back("--apply");
  const Outcome r = testing_support::run_program(RENAME_PROGRAM, args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  for (const std::string& text : c.said) {
    EXPECT_NE((r.out + r.err).find(text), std::string::npos) << text << " not in:\n" << r.out << r.err;
  }
  if (c.status != 0) {
    Snapshot now = testing_support::snapshot(dir.path());
    now.erase(std::string(sys::kLockName));
    EXPECT_EQ(now, before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP")));
    return;
  }
  TempDir wanted;
  DataSet expected(wanted.path());
  build(expected, c.expected);
  expected.charter().set("Last File Edit", testing_support::today_text());
  expected.write();
  expect_same_files(data_snapshot(dir.path()), data_snapshot(wanted.path()));
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
  return testing_support::case_name(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rename, testing::ValuesIn(kCases), case_name);

// The model of a rename, from the field tables: every live record's field that holds
// the old name exactly gets the new one, blank-padded; each index is then built anew
// from its records (the entries after the live ones kept), and the charter gets
// today's edit stamp.
class Model {
 public:
  explicit Model(Snapshot files) : files_(std::move(files)) {}

  void rename(const std::vector<std::pair<int, std::string>>& places, const std::string& old_name,
              const std::string& new_name) {
    for (const auto& [file, label] : places) {
      const int field = testing_support::field_number(file, label);
      const db::FieldRow& row = db::file_table(file).fields[static_cast<std::size_t>(field)];
      std::string& bytes = files_.at(name(file, ".DBR"));
      for (int r = 2; r < next(file); ++r) {
        const std::size_t at = static_cast<std::size_t>(r - 1) * db::record_length(file);
        if (deleted(bytes.substr(at, 2))) continue;
        std::string text = bytes.substr(at + static_cast<std::size_t>(row.offset),
                                        static_cast<std::size_t>(row.length));
        text.erase(text.find_last_not_of(' ') + 1);
        if (text != old_name) continue;
        std::string padded = new_name;
        padded.resize(static_cast<std::size_t>(row.length), ' ');
        bytes.replace(at + static_cast<std::size_t>(row.offset), padded.size(), padded);
      }
    }
    for (int file = state::LEAGUE; file < state::kFileCount; ++file) reindex(file);
    const db::FieldRow& stamp = db::file_table(state::CHARTER).fields[db::field::kCharterLastEdit];
    files_.at("CHARTER.DBR").replace(static_cast<std::size_t>(stamp.offset), 3,
                                     testing_support::stored_date(testing_support::today_text()));
  }

  const Snapshot& files() const { return files_; }

 private:
  static std::string name(int file, const char* part) { return std::string(db::file_name(file)) + part; }
  static bool deleted(const std::string& first) { return first == "*D" || first == "  "; }

  int next(int file) const {
    static constexpr int kNext[] = {0, db::field::kCharterNxLg, db::field::kCharterNxTm,
                                    db::field::kCharterNxAd, db::field::kCharterNxPl,
                                    db::field::kCharterNxSp};
    return testing_support::FieldReader(state::CHARTER, files_.at("CHARTER.DBR")).integer(kNext[file]);
  }

  void reindex(int file) {
    const std::string& bytes = files_.at(name(file, ".DBR"));
    const auto length = static_cast<std::size_t>(db::record_length(file));
    std::vector<std::pair<std::string, int>> entries;
    for (int r = 2; r < next(file); ++r) {
      const std::string record = bytes.substr(static_cast<std::size_t>(r - 1) * length, length);
      if (deleted(record.substr(0, 2))) continue;
      testing_support::Record fields(file);
      for (const db::FieldRow& row : db::file_table(file).fields) {
        fields.raw(static_cast<int>(&row - db::file_table(file).fields.data()),
                   record.substr(static_cast<std::size_t>(row.offset), static_cast<std::size_t>(row.length)));
      }
      entries.emplace_back(testing_support::expected_key(fields), r);
    }
    std::string& index = files_.at(name(file, ".DBI"));
    const std::size_t live = entries.size() * static_cast<std::size_t>(db::file_table(file).entry_length);
    index = testing_support::index_bytes(file, std::move(entries), static_cast<int>(entries.size()))
            + index.substr(live);
  }

  Snapshot files_;
};

std::vector<std::pair<int, std::string>> team_places() {
  std::vector<std::pair<int, std::string>> places{
      {state::TEAMS, "NAME"}, {state::ADULTS, "TEAM"}, {state::PLAYER, "TEAM"}, {state::SPONSORS, "CURRENT TEAM"}};
  for (int slot = 1; slot <= 20; ++slot) {
    places.emplace_back(state::LEAGUE, std::string("TEAM") + (slot < 10 ? "0" : "") + std::to_string(slot));
  }
  return places;
}

// On the sample set, a team, a league and a sponsor renamed in turn: each time the
// folder is what the model makes of it, and the health check finds nothing.
TEST(RenameSample, EachRenameChangesExactlyTheCellsTheModelChanges) {
  TempDir dir;
  ASSERT_EQ(testing_support::run_program(SAMPLE_PROGRAM, {dir.path()}).status, 0);
  Model model(data_snapshot(dir.path()));
  struct Step {
    std::string kind, old_name, new_name;
    std::vector<std::pair<int, std::string>> places;
  } steps[] = {
      {"team", "BEARS", "BRUINS", team_places()},
      {"league", "MINORS", "AAA",
       {{state::LEAGUE, "NAME"}, {state::TEAMS, "LEAGUE"}, {state::ADULTS, "LEAGUE"},
        {state::PLAYER, "LEAGUE"}, {state::SPONSORS, "CURRENT LEAGUE"}}},
      {"sponsor", "GOLDEN CRUST PIZZA", "GOLDEN CRUST", {{state::SPONSORS, "NAME"}, {state::TEAMS, "SPONSOR"}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.kind);
    const Outcome r = testing_support::run_program(
        RENAME_PROGRAM, {dir.path(), step.kind, step.old_name, step.new_name, "--apply"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    model.rename(step.places, step.old_name, step.new_name);
    expect_same_files(data_snapshot(dir.path()), model.files());
    const Outcome check = testing_support::run_program(CHECK_PROGRAM, {dir.path()});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("sound: no problems found"), std::string::npos) << check.out;
  }
}

// While KESTREL holds the folder, nothing is applied, and the holder is named.
TEST(RenameSample, NothingIsAppliedWhileTheFolderIsHeld) {
  TempDir dir;
  DataSet data(dir.path());
  build(data, {});
  data.write();
  const Snapshot before = data_snapshot(dir.path());
  sys::FolderLock held = sys::FolderLock::take(dir.path(), "KESTREL");
  ASSERT_EQ(held.status(), sys::FolderLock::Status::Held);
  const Outcome r = testing_support::run_program(RENAME_PROGRAM,
                                                 {dir.path(), "team", "CUBS", "BRUINS", "--apply"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is running on"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
  expect_same_files(data_snapshot(dir.path()), before);
}

// A change log that cannot be written does not undo the rename, but the user is told.
TEST(RenameSample, AChangeLogThatCannotBeWrittenIsSaid) {
  TempDir dir;
  DataSet data(dir.path());
  build(data, {});
  data.write();
  std::filesystem::create_directory(dir.file("KESTREL.LOG"));
  const Outcome r = testing_support::run_program(RENAME_PROGRAM,
                                                 {dir.path(), "team", "CUBS", "BRUINS", "--apply"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("applied;"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("kestrel-rename: KESTREL.LOG could not be written"), std::string::npos) << r.err;
}

}  // namespace
