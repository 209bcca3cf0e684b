/*
 * Checks the fixed description of the six files, then how it is loaded into a session. The plain
 * tests ask `file_table` and `make_spec` directly and need no folder. The fixture tests call
 * `LOADSPEC`, which opens the record file, reads its first record and leaves the file's name,
 * channel, path and entry length in the shared state. A file's channel is its number plus one, so
 * TEAMS, file 2, is on channel 3.
 */
#if !defined(_WIN32)
#include <fcntl.h>
#endif

#include <filesystem>

#include "db/loadspec.h"
#include "db/specs.h"
#include "db_fixture.h"

namespace {

using db_test::DbTest;
using db_test::runtime_error_of;

TEST(Specs, RecordLengthsEntryLengthsAndDefaults) {
  struct Case {
    int file;
    int length;
    int entry;
    int max;
    int fields;
    int pages;
    int rules;
  };
  // One row per file number, 0 to 5. The 0 passed to `make_spec` asks for the default maximum in
  // the `max` column.
  for (Case c : {Case{0, 168, 32, 1, 25, 1, 0}, Case{1, 247, 20, 16, 27, 1, 0},
                 Case{2, 177, 62, 100, 16, 1, 2}, Case{3, 256, 69, 350, 18, 1, 0},
                 Case{4, 421, 52, 500, 71, 3, 1}, Case{5, 509, 32, 100, 23, 1, 0}}) {
    state::FileSpec spec = db::make_spec(c.file, 0);
    EXPECT_EQ(spec.record_length, c.length) << c.file;
    EXPECT_EQ(db::file_table(c.file).entry_length, c.entry) << c.file;
    EXPECT_EQ(spec.max_records, c.max) << c.file;
    EXPECT_EQ(spec.field_count, c.fields) << c.file;
    EXPECT_EQ(spec.last_field, c.fields - 1) << c.file;
    EXPECT_EQ(spec.page_count, c.pages) << c.file;
    EXPECT_EQ(spec.rule_count, c.rules) << c.file;
    // Slot 0 of the rules holds their count in `target`; the rules themselves start at slot 1.
    EXPECT_EQ(spec.rules[0].target, c.rules) << c.file;
  }
  // A maximum other than 0 replaces the default, here 600 instead of 500.
  EXPECT_EQ(db::make_spec(state::PLAYER, 600).max_records, 600);
}

// Lengths follow the types and fields follow one another without gaps.
TEST(Specs, FieldsAreContiguousWithTheLengthsOfTheirTypes) {
  for (int file = 0; file < state::kFileCount; ++file) {
    // Running sum of the lengths so far, which is where the next field has to start.
    int offset = 0;
    for (const db::FieldRow& f : db::file_table(file).fields) {
      EXPECT_EQ(f.offset, offset) << f.label;
      EXPECT_TRUE(f.label.ends_with(": ")) << f.label;
      if (f.type >= 4 && f.type <= 6) {
        EXPECT_EQ(f.length, 8) << f.label;
      }
      if (f.type == 7 || f.type == 8) {
        EXPECT_EQ(f.length, 2) << f.label;
      }
      if (f.type == 3 || f.type == 9) {
        EXPECT_EQ(f.length, 3) << f.label;
      }
      // Compares two truth values, so it fails both ways: types from 4 on, except 9, must have a
      // picture and the others must not.
      EXPECT_EQ(f.picture.empty(), f.type < 4 || f.type == 9) << f.label;
      offset += f.length;
    }
  }
}

TEST(Specs, SampleRowsAndPagesAsStored) {
  const db::FieldRow& throws = db::file_table(state::PLAYER).fields[16];
  EXPECT_EQ(throws.label, "THROWS (R/L): ");
  EXPECT_EQ(db::file_table(state::PLAYER).fields[13].picture, "$###.##");
  EXPECT_EQ(db::file_table(state::TEAMS).fields[9].picture, "#,.###");
  EXPECT_EQ(db::file_table(state::SPONSORS).fields[18].picture, "$#####,.##");
  state::FileSpec player = db::make_spec(state::PLAYER, 0);
  // Slot 0 of a page holds the number of its items. The three pages have 25 + 29 + 26 = 80 items
  // for 71 fields, so items and fields do not match one to one.
  EXPECT_EQ(player.pages[0][0].field, 25);
  EXPECT_EQ(player.pages[1][0].field, 29);
  EXPECT_EQ(player.pages[2][0].field, 26);
  // Slot 26 is the last item of the third page, since items count from 1.
  EXPECT_EQ(player.pages[2][26].field, 9);
  EXPECT_EQ(player.pages[2][26].row, 7);
  EXPECT_EQ(player.pages[2][26].col, 52);
  state::FileSpec teams = db::make_spec(state::TEAMS, 0);
  EXPECT_EQ(teams.rules[1].target, 8);
  EXPECT_EQ(teams.rules[1].operation, 7);
  // The second rule takes field 8, the target of the first, as an operand, so the order of the
  // rules matters.
  EXPECT_EQ(teams.rules[2].target, 9);
  EXPECT_EQ(teams.rules[2].second, 8);
}

TEST(Specs, CharterFormShowsNoCounters) {
  state::FileSpec charter = db::make_spec(state::CHARTER, 0);
  std::vector<int> shown;
  // Starts at 1 because slot 0 is the count. Nine of the 25 charter fields are on the form.
  for (int k = 1; k <= charter.pages[0][0].field; ++k) shown.push_back(charter.pages[0][k].field);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 20, 21}));
}

TEST(Specs, UnknownFileIsCaseElseError) {
  // The numbers just outside 0 to 5 on either side.
  EXPECT_EQ(runtime_error_of([] { db::file_table(6); }), 39);
  EXPECT_EQ(runtime_error_of([] { db::file_table(-1); }), 39);
}

TEST_F(DbTest, LoadspecOpensTheRecordFileAndReadsRecordOne) {
  open();
  // A maximum of 0 is filled from the file's default, 100 for TEAMS, while the 600 set for PLAYER
  // must survive the load.
  s.counters[state::TEAMS].mx = 0;
  s.counters[state::PLAYER].mx = 600;
  db::LOADSPEC(s, state::TEAMS, s.data_dir);
  EXPECT_EQ(s.counters[state::TEAMS].mx, 100);
  EXPECT_EQ(s.specs[state::TEAMS].max_records, 100);
  EXPECT_EQ(s.file_name, "TEAMS");
  EXPECT_EQ(s.channel, 3);
  EXPECT_EQ(s.cur_entry_length, 62);
  EXPECT_EQ(s.current_path, s.data_dir + "TEAMS.DBR");
  EXPECT_EQ(s.channels[3].record_length, 177);
  db::LOADSPEC(s, state::PLAYER, s.data_dir);
  EXPECT_EQ(s.counters[state::PLAYER].mx, 600);
#if !defined(_WIN32)
  // The record files stay open across a hand-over.
  EXPECT_EQ(fcntl(s.channels[5].fd, F_GETFD) & FD_CLOEXEC, 0);
#endif
}

TEST_F(DbTest, LoadspecMessageAndMissingFile) {
  open();
  db::LOADSPEC(s, state::CHARTER, s.data_dir);
  // The name is right-aligned in nine columns: two blanks before CHARTER, one before SPONSORS.
  EXPECT_EQ(session.text(25, 5, 31), "  CHARTER file spec loading ...");
  db::LOADSPEC(s, state::SPONSORS, s.data_dir);
  EXPECT_EQ(session.text(25, 5, 31), " SPONSORS file spec loading ...");

  // In an empty folder the load creates the record file with no bytes in it, and the first record
  // reads as blanks.
  testing_support::TempDir empty;
  state::SharedState fresh;
  db::LOADSPEC(fresh, state::LEAGUE, empty.data_dir());
  EXPECT_EQ(testing_support::read_file(empty.file("LEAGUE.DBR")), "");
  EXPECT_EQ(fresh.image[state::LEAGUE][0].raw, "  ");
  EXPECT_EQ(runtime_error_of([&] { db::LOADSPEC(fresh, 6, empty.data_dir()); }), 39);
  // The load left a channel open in `fresh`; it is closed before the folder goes out of scope.
  db::close_record_files(fresh);
}

TEST_F(DbTest, ARecordFileThatCannotBeOpenedIsNamedInItsError) {
#if defined(_WIN32)
  GTEST_SKIP() << "an open record file cannot be removed there";
#endif
  open();
  std::filesystem::remove(path("TEAMS.DBR"));
  // Removing the file is not enough, as the load would create it again; a directory of that name
  // makes the open fail.
  std::filesystem::create_directory(path("TEAMS.DBR"));
  // Plants another file's path, so that a stale `current_path` in the error would show.
  s.current_path = s.data_dir + "CHARTER.DBR";
  EXPECT_NE(runtime_error_of([&] { db::LOADSPEC(s, state::TEAMS, s.data_dir); }), 0);
  EXPECT_EQ(db_test::runtime_error_path([&] { db::LOADSPEC(s, state::TEAMS, s.data_dir); }),
            s.data_dir + "TEAMS.DBR");
}

}  // namespace
