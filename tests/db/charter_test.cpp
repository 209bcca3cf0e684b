/*
 * Checks how the charter, record 1 of CHARTER.DBR, fills the counters and settings of the shared
 * state, and how SAVECOUNTERS puts the counters back. Tests fill `data` first and then open it,
 * since opening is what writes the set to disk. One test zeroes stored numbers to see them mended,
 * and the last starts without a charter and follows the hand-over to another program.
 */
#include <filesystem>

#include "base/control.h"
#include "db/charter.h"
#include "db/specs.h"
#include "db_fixture.h"
#include "shell/startup.h"

namespace {

using db_test::DbTest;
using namespace db::field;

TEST_F(DbTest, OpencharterTakesCountersCapacitiesAndTexts) {
  data.charter().set(kCharterAgeCutoff, "07/31/95").set(kCharterName, "NORTH VALLEY");
  for (int i = 0; i < 3; ++i) data.add(state::PLAYER).set("NAME", "P" + std::to_string(i));
  data.add(state::PLAYER).set("NAME", "GONE").deleted();
  data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS");
  data.max_records(state::PLAYER, 600);
  open();
  struct Case {
    int file;
    state::Counters c;
  };
  // Values run nt, nx, ix, mx. The first record added gets number 2, so four players take 2 to 5
  // and nx is 6; the deleted one uses up a number but is left out of nt, which is 3.
  for (Case c : {Case{state::CHARTER, {1, 1, 0, 1}}, Case{state::LEAGUE, {0, 2, 0, 16}},
                 Case{state::TEAMS, {1, 3, 0, 100}}, Case{state::ADULTS, {0, 2, 1, 350}},
                 Case{state::PLAYER, {3, 6, 1, 600}}, Case{state::SPONSORS, {0, 2, 0, 100}}}) {
    const state::Counters& got = s.counters[c.file];
    EXPECT_EQ(got.nt, c.c.nt) << c.file;
    EXPECT_EQ(got.nx, c.c.nx) << c.file;
    EXPECT_EQ(got.ix, c.c.ix) << c.file;
    EXPECT_EQ(got.mx, c.c.mx) << c.file;
  }
  // Dates are kept as three raw bytes in the order year, month, day.
  EXPECT_EQ(s.age_cutoff, std::string({95, 7, 31}));
  EXPECT_EQ(s.charter_name, "NORTH VALLEY" + std::string(18, ' '));
  EXPECT_EQ(s.specs[state::PLAYER].max_records, 600);
  EXPECT_EQ(s.entry_length[state::CHARTER], 32);
}

TEST_F(DbTest, OpencharterMendsZeroNextNumbersAndOrders) {
  data.write();
  testing_support::Record charter = data.charter();
  for (int f : {kCharterNxPl, kCharterNxAd, kCharterNxTm, kCharterNxLg, kCharterNxSp, kCharterIxPl,
                kCharterIxLg, kCharterMxPl}) {
    charter.set(f, 0);
  }
  testing_support::write_file(path("CHARTER.DBR"), charter.bytes());
  // Opened directly, because the fixture's open() would write the data set again and undo the
  // zeroes.
  testing_support::open_data_set(s, dir.path());
  for (int f = state::LEAGUE; f < state::kFileCount; ++f) EXPECT_EQ(s.counters[f].nx, 2) << f;
  EXPECT_EQ(s.counters[state::PLAYER].ix, 1);
  // ADULTS takes its order from kCharterIxLg, the same field that SAVECOUNTERS fills from ADULTS.
  EXPECT_EQ(s.counters[state::ADULTS].ix, 1);
  EXPECT_EQ(s.counters[state::PLAYER].mx, 500);  // 0 takes the default when the file is loaded
}

TEST_F(DbTest, SavecountersWritesEveryCounterAndTheStamp) {
  open();
  // The values checked below all differ, so a counter that lands in the wrong field shows up.
  s.counters[state::LEAGUE] = {5, 7, 0, 16};
  s.counters[state::TEAMS] = {11, 13, 0, 120};
  s.counters[state::ADULTS] = {21, 23, 4, 400};
  s.counters[state::PLAYER] = {31, 33, 2, 700};
  s.counters[state::SPONSORS] = {41, 43, 0, 90};
  // The caller's selected file and channel must survive the save, whereas record_number is left at
  // 1, the charter's record.
  s.file = state::TEAMS;
  s.channel = 3;
  db::SAVECOUNTERS(s);
  auto rec = testing_support::read_record(dir.path(), state::CHARTER, 1);
  struct Case {
    int field;
    int value;
  };
  for (Case c :
       {Case{kCharterMxPl, 700}, Case{kCharterMxAd, 400}, Case{kCharterMxTm, 120},
        Case{kCharterNtPl, 31}, Case{kCharterNxPl, 33}, Case{kCharterNtAd, 21},
        Case{kCharterNxAd, 23}, Case{kCharterNtTm, 11}, Case{kCharterNxTm, 13},
        Case{kCharterNtLg, 5}, Case{kCharterNxLg, 7}, Case{kCharterIxPl, 2}, Case{kCharterIxLg, 4},
        Case{kCharterNtSp, 41}, Case{kCharterNxSp, 43}, Case{kCharterMxSp, 90}}) {
    EXPECT_EQ(rec.integer(c.field), c.value) << c.field;
  }
  EXPECT_EQ(rec.raw(kCharterLastEdit), std::string({96, 1, 2}));
  EXPECT_EQ(rec.text(kCharterName), "TEST CHARTER");
  EXPECT_EQ(s.file, state::TEAMS);
  EXPECT_EQ(s.channel, 3);
  EXPECT_EQ(s.record_number, 1);
}

TEST_F(DbTest, MissingCharterHandsOverToTheUtilitiesProgram) {
  s.data_dir = dir.data_dir();
  s.program_dir = dir.data_dir();  // no PLOVER.EXE there: the hand-over is refused
  std::string shown;
  // Queued before the call, which waits for this key; the callback copies row 23 while the message
  // is still up.
  session.term().then([&] { shown = session.text(23, 1, 80); }).key(13);
  EXPECT_THROW(shell::open_charter(s), base::BackToMenu);
  EXPECT_EQ(s.request_code, 2);
  EXPECT_EQ(s.program_to_run, "PLOVER");
  EXPECT_NE(shown.find("PUT DISK WITH `PLOVER'"), std::string::npos) << shown;
  EXPECT_FALSE(std::filesystem::exists(path("CHARTER.DBR")));
}

}  // namespace
