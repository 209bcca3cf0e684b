// kestrel-season run as a program on a small data folder: the folder after the rollover
// compared byte for byte with the same fixture built with the new season's values, and
// the season archive put back by kestrel-restore.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/backup.h"
#include "db/specs.h"
#include "support/file_check.h"
#include "support/fixtures.h"
#include "support/run_program.h"

namespace {

using testing_support::DataSet;
using testing_support::expect_same_files;
using testing_support::Outcome;
using testing_support::TempDir;
using testing_support::today_text;

// A sound folder: players with figures of the season, one deleted, one without a birth
// date, one whose birthday is the cut-off day; a team with standings and one without.
void build(DataSet& data) {
  data.charter().set("CHARTER NAME", "RIVERTON YOUTH").set("AGE-CUT-OFF-DATE", "07/31/96");
  data.add(state::PLAYER)
      .set("NAME", "ADAMS, TOM")
      .set("D.O.B", "03/15/85")
      .set("LG.AGE", "11")
      .set("YEARS PLAYED", "2")
      .set("STATUS", "A")
      .set("BB", 3)
      .set("HITS", 7)
      .set("BAVG", 0.35)
      .set("Won,Lost,Relieved", "W")
      .set("YTD-LOSSES", 4)
      .set("FUND RAISER", 20.0)
      .set("DUES", 45.0)
      .set("PAID", 30.0)
      .set("OWES", 15.0);
  data.add(state::PLAYER).set("NAME", "GONE, AL").set("BB", 5).set("YEARS PLAYED", "4").deleted();
  data.add(state::PLAYER)
      .set("NAME", "BAKER, ANN")
      .set("D.O.B", "09/01/85")
      .set("LG.AGE", "10")
      .set("STATUS", "A")
      .set("DUES", 45.0)
      .set("OWES", 45.0);
  data.add(state::PLAYER).set("NAME", "CASEY, JO").set("YEARS PLAYED", "9").set("STATUS", "A");
  data.add(state::PLAYER)
      .set("NAME", "DRAKE, LI")
      .set("D.O.B", "07/31/90")
      .set("LG.AGE", "06")
      .set("STATUS", "A");
  data.add(state::TEAMS)
      .set("IDNO", "TB01")
      .set("NAME", "CUBS")
      .set("WON", 3)
      .set("LOST", 1)
      .set("TIED", 1)
      .set("GAMES", 5.0)
      .set("PCT", 0.6);
  data.add(state::TEAMS).set("IDNO", "TB02").set("NAME", "BEARS");
}

// The fixture as the rollover to the cut-off date 07/31/97 should leave it, written out
// by hand: the deleted record is no player and stays as it was.
void build_rolled_over(DataSet& data) {
  data.charter()
      .set("CHARTER NAME", "RIVERTON YOUTH")
      .set("AGE-CUT-OFF-DATE", "07/31/97")
      .set("Last File Edit", today_text());
  data.add(state::PLAYER)
      .set("NAME", "ADAMS, TOM")
      .set("D.O.B", "03/15/85")
      .set("LG.AGE", "12")
      .set("YEARS PLAYED", "3")
      .set("STATUS", "A")
      .set("DUES", 45.0)
      .set("OWES", 45.0);
  data.add(state::PLAYER).set("NAME", "GONE, AL").set("BB", 5).set("YEARS PLAYED", "4").deleted();
  data.add(state::PLAYER)
      .set("NAME", "BAKER, ANN")
      .set("D.O.B", "09/01/85")
      .set("LG.AGE", "11")
      .set("YEARS PLAYED", "1")
      .set("STATUS", "A")
      .set("DUES", 45.0)
      .set("OWES", 45.0);
  data.add(state::PLAYER).set("NAME", "CASEY, JO").set("YEARS PLAYED", "10").set("STATUS", "A");
  data.add(state::PLAYER)
      .set("NAME", "DRAKE, LI")
      .set("D.O.B", "07/31/90")
      .set("LG.AGE", "07")
      .set("YEARS PLAYED", "1")
      .set("STATUS", "A");
  data.add(state::TEAMS).set("IDNO", "TB01").set("NAME", "CUBS");
  data.add(state::TEAMS).set("IDNO", "TB02").set("NAME", "BEARS");
}

bool says(const Outcome& r, const std::string& text) {
  return (r.out + r.err).find(text) != std::string::npos;
}

std::vector<std::string> season_archives(const std::string& dir) {
  std::vector<std::string> found = db::list_backups(dir);
  std::erase_if(found, [](const std::string& f) { return !db::is_season_archive(f); });
  return found;
}

// The preview writes nothing; the rollover gives the model's bytes, a sound folder and an
// archive of the season ending, which kestrel-restore puts back byte for byte.
TEST(Season, RollsOverToTheNewSeasonAndTheArchiveGivesTheOldOneBack) {
  TempDir dir;
  DataSet data(dir.path());
  build(data);
  data.write();
  const auto before = testing_support::data_snapshot(dir.path());
  ASSERT_EQ(testing_support::run_program(CHECK_PROGRAM, {dir.path()}).status, 0);

  const Outcome preview = testing_support::run_program(SEASON_PROGRAM, {dir.path(), "--cut-off", "07/31/97"});
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_TRUE(says(preview, "PLAYER record 1 LG.AGE: \"11\" -> \"12\"")) << preview.out;
  EXPECT_TRUE(says(preview, "nothing written")) << preview.out;
  EXPECT_EQ(testing_support::data_snapshot(dir.path()), before);
  EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP")));

  const Outcome r = testing_support::run_program(SEASON_PROGRAM, {dir.path(), "--cut-off", "07/31/97", "--apply"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(says(r, "players: 4, league ages changed: 3\n")) << r.out;
  EXPECT_TRUE(says(r, "teams: 2")) << r.out;
  const std::vector<std::string> archives = season_archives(dir.path());
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_TRUE(archives[0].ends_with("_season-1996-end")) << archives[0];
  EXPECT_TRUE(says(r, "season archive: " + dir.path() + "/BACKUP/" + archives[0])) << r.out;

  TempDir wanted;
  DataSet expected(wanted.path());
  build_rolled_over(expected);
  expected.write();
  expect_same_files(testing_support::data_snapshot(dir.path()),
                    testing_support::data_snapshot(wanted.path()));
  const Outcome check = testing_support::run_program(CHECK_PROGRAM, {dir.path()});
  EXPECT_EQ(check.status, 0) << check.out;

  const Outcome restored =
      testing_support::run_program(RESTORE_PROGRAM, {"--yes", dir.path(), archives[0]});
  ASSERT_EQ(restored.status, 0) << restored.out << restored.err;
  EXPECT_EQ(testing_support::data_snapshot(dir.path()), before);
}

// A command line that is wrong is exit status 2; a record the rollover cannot carry is
// a refusal, 1; either way nothing is written and no archive is made.
TEST(Season, WhatCannotBeDoneIsRefusedAndWritesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after DATA_DIR
    const char* years;              // ADAMS' YEARS PLAYED
    int status;
    std::string said;
  } cases[] = {
      {"no cut-off", {"--apply"}, "2", 2, "--cut-off MM/DD/YY is needed"},
      {"a cut-off not in form", {"--cut-off", "7/31/97", "--apply"}, "2", 2, "is not MM/DD/YY"},
      {"no calendar date", {"--cut-off", "02/30/97", "--apply"}, "2", 2, "not a calendar date"},
      {"an unknown option", {"--cut-off", "07/31/97", "--force"}, "2", 2, "unknown option --force"},
      {"years played no number", {"--cut-off", "07/31/97", "--apply"}, "A", 1,
       "PLAYER record 1 YEARS PLAYED \"A\": not a number"},
      {"years played past its width", {"--cut-off", "07/31/97", "--apply"}, "99", 1,
       "PLAYER record 1 YEARS PLAYED \"100\": longer than its 2 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DataSet data(dir.path());
    build(data);
    data.records(state::PLAYER)[0].set("YEARS PLAYED", c.years);
    data.write();
    const auto before = testing_support::data_snapshot(dir.path());
    std::vector<std::string> args{dir.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = testing_support::run_program(SEASON_PROGRAM, args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(says(r, c.said)) << r.err;
    EXPECT_EQ(testing_support::data_snapshot(dir.path()), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP")));
  }
}

}  // namespace
