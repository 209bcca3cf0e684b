/*
 * Checks reading and writing of single records against the bytes on disk. Tests that need records
 * add them to data before open(); GETREC then fills s.image for a file, the test may change a
 * field there, and PUTREC writes the image back. The channel passed is the file's number plus one,
 * and record 1 is the head of the file, so the first record added is number 2. Failures are told
 * apart by BASIC runtime error numbers. The last tests cover the packed date and the deletion mark
 * without a folder.
 */
#include <fcntl.h>

#include <ctime>

#include "base/control.h"
#include "db/records.h"
#include "db/specs.h"
#include "db_fixture.h"

namespace {

using db_test::DbTest;
using db_test::runtime_error_of;
using db_test::runtime_error_path;
using testing_support::FieldReader;
using testing_support::Record;

// A record of the file with a different value in every field, by type.
void fill_every_field(Record& r) {
  // Text and numbers depend on the field number, so two fields swapped or read at a wrong offset
  // show up as a difference.
  const auto& fields = db::file_table(r.file()).fields;
  for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
    switch (fields[f].type) {
      case state::kTypeText:
      case state::kTypeName:
        // Fills the full length, leaving no padding that could hide a cut or shifted field.
        r.set(f, std::string(static_cast<std::size_t>(fields[f].length),
                             static_cast<char>('A' + f % 26)));
        break;
      case state::kTypeDate:
      case state::kTypeStamp: r.set(f, "03/15/95"); break;
      case state::kTypeInteger:
      // Negative values test the sign as well: field 3 gets -302.
      case state::kTypeWhole: r.set(f, -2 - f * 100); break;
      // Quarter steps are exact in binary, so the reals can be compared for equality later.
      default: r.set(f, 1.5 + f * 0.25);
    }
  }
}

TEST_F(DbTest, EveryFieldOfEveryFileSurvivesGetrecAndPutrecByteForByte) {
  std::vector<std::string> before(state::kFileCount);
  // Starts after the charter, which has its own test because PUTREC changes its edit stamp.
  for (int file = state::LEAGUE; file < state::kFileCount; ++file) {
    Record& r = data.add(file);
    fill_every_field(r);
    before[file] = r.bytes();
  }
  open();
  for (int file = state::LEAGUE; file < state::kFileCount; ++file) {
    db::GETREC(s, file + 1, file, 2);
    FieldReader expected(file, before[file]);
    const auto& fields = db::file_table(file).fields;
    for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
      EXPECT_EQ(s.image[file][f].raw, expected.raw(f)) << file << ":" << f;
      int type = fields[f].type;
      if (type == state::kTypeInteger) {
        EXPECT_EQ(s.image[file][f].integer, expected.integer(f));
      }
      // Relies on the type constants from money to computed being one unbroken range of
      // real-number types.
      if (type >= state::kTypeMoney && type <= state::kTypeComputed) {
        EXPECT_EQ(s.image[file][f].real, expected.number(f)) << file << ":" << f;
      }
    }
    // The image is written back untouched, so any byte that differs was lost in decoding or
    // encoding.
    db::PUTREC(s, file + 1, file, 2);
    EXPECT_EQ(testing_support::record_bytes(dir.path(), file, 2), before[file]) << file;
  }
}

TEST_F(DbTest, CharterRoundTripChangesOnlyTheEditStamp) {
  fill_every_field(data.charter());
  open();
  std::string before = testing_support::record_bytes(dir.path(), state::CHARTER, 1);
  db::GETREC(s, 1, state::CHARTER, 1);
  db::PUTREC(s, 1, state::CHARTER, 1);
  std::string after = testing_support::record_bytes(dir.path(), state::CHARTER, 1);
  // The stamp is three bytes at offset 159, in the order year, month, day: 96, 1, 2 is January 2,
  // 1996.
  EXPECT_EQ(after.substr(159, 3), std::string({96, 1, 2}));
  // Puts the old stamp back, so that the comparison covers every other byte of the record.
  after.replace(159, 3, before.substr(159, 3));
  EXPECT_EQ(after, before);
}

TEST_F(DbTest, FieldEncodings) {
  data.add(state::TEAMS).set("NAME", "CUBS");
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  open();
  auto& team = s.image[state::TEAMS];
  db::GETREC(s, 3, state::TEAMS, 2);
  // As a 16-bit integer with the low byte first, -2 is FE FF. The two texts below are one too
  // long, cut from 12 to 10 bytes, and one too short, padded with blanks to 6.
  team[db::field::kTeamWon].integer = -2;
  team[1].raw = "ABCDEFGHIJKL";  // NAME, 10 bytes
  team[4].raw = "RED";           // COLOR, 6 bytes
  db::PUTREC(s, 3, state::TEAMS, 2);
  std::string bytes = testing_support::record_bytes(dir.path(), state::TEAMS, 2);
  EXPECT_EQ(bytes.substr(56, 2), "\xFE\xFF");
  EXPECT_EQ(bytes.substr(4, 10), "ABCDEFGHIJ");
  EXPECT_EQ(bytes.substr(50, 6), "RED   ");

  db::GETREC(s, 5, state::PLAYER, 2);
  s.image[state::PLAYER][38].real = 1.5;  // BAVG
  db::PUTREC(s, 5, state::PLAYER, 2);
  // 1.5 as an 8-byte double is 3FF8 followed by zeros, stored low byte first. The length is given
  // because the literal begins with zero bytes.
  EXPECT_EQ(testing_support::record_bytes(dir.path(), state::PLAYER, 2).substr(258, 8),
            std::string("\0\0\0\0\0\0\xF8\x3F", 8));
}

TEST_F(DbTest, IntegerTooBigForItsFieldIsOverflowAndWritesNothing) {
  data.add(state::TEAMS).set("NAME", "CUBS").set("WON", 7);
  open();
  db::GETREC(s, 3, state::TEAMS, 2);
  s.image[state::TEAMS][db::field::kTeamWon].integer = 40000;
  // Error 6 is Overflow. It must be raised before anything is written, so the file still holds 7.
  EXPECT_EQ(runtime_error_of([&] { db::PUTREC(s, 3, state::TEAMS, 2); }), 6);
  EXPECT_EQ(testing_support::read_record(dir.path(), state::TEAMS, 2).integer(db::field::kTeamWon),
            7);
}

TEST_F(DbTest, EmptyEditStampWritesTodaysDate) {
  open();
  s.edit_stamp.clear();
  db::PUTREC(s, 1, state::CHARTER, 1);
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_year counts from 1900 and tm_mon from 0, hence the remainder and the added 1.
  std::string today{static_cast<char>(t.tm_year % 100), static_cast<char>(t.tm_mon + 1),
                    static_cast<char>(t.tm_mday)};
  EXPECT_EQ(testing_support::record_bytes(dir.path(), state::CHARTER, 1).substr(159, 3), today);
}

TEST_F(DbTest, ReadPastTheEndIsBlankAndWritesLeaveNoGap) {
  data.add(state::TEAMS).set("NAME", "CUBS");
  open();
  // The file holds two records, its head and CUBS. Reading record 9 gives blanks and no error, as
  // the image check shows.
  db::GETREC(s, 3, state::TEAMS, 9);
  EXPECT_EQ(s.image[state::TEAMS][1].raw, std::string(10, ' '));
  // Writing record 5 would leave 3 and 4 undefined, so it fails with error 63, bad record number,
  // and the count stays 2.
  EXPECT_EQ(runtime_error_of([&] { db::PUTREC(s, 3, state::TEAMS, 5); }), 63);
  EXPECT_EQ(db::record_count(s, 3), 2);
  db::PUTREC(s, 3, state::TEAMS, 3);  // the record after the last one
  EXPECT_EQ(db::record_count(s, 3), 3);
}

TEST_F(DbTest, RecordErrors) {
  open();
  // Record numbers run from 1 to 32767, the largest 16-bit integer; both neighbours of that range
  // are refused.
  EXPECT_EQ(runtime_error_of([&] { db::GETREC(s, 3, state::TEAMS, 0); }), 63);
  EXPECT_EQ(runtime_error_of([&] { db::GETREC(s, 3, state::TEAMS, 32768); }), 63);
  // A state with no file opened on its channels, so reading and writing give error 52 instead of
  // reaching a disk.
  state::SharedState standalone;
  standalone.specs[state::TEAMS] = db::make_spec(state::TEAMS, 0);
  EXPECT_EQ(runtime_error_of([&] { db::GETREC(standalone, 3, state::TEAMS, 1); }), 52);
  EXPECT_EQ(runtime_error_of([&] { db::PUTREC(standalone, 3, state::TEAMS, 1); }), 52);
  // Each error names the record file of its channel, not the path last built.
  s.current_path = s.data_dir + "CHARTER.DBR";
  EXPECT_EQ(runtime_error_path([&] { db::GETREC(s, 3, state::TEAMS, 0); }),
            s.data_dir + "TEAMS.DBR");
  // Nothing is opened here: the path is built from data_dir and the channel's file name, which is
  // why a Windows path works on this platform.
  standalone.data_dir = "C:\\LEAGUE\\";
  EXPECT_EQ(runtime_error_path([&] { db::PUTREC(standalone, 5, state::PLAYER, 1); }),
            "C:\\LEAGUE\\PLAYER.DBR");
  EXPECT_EQ(runtime_error_path([&] { db::record_count(standalone, 2); }), "C:\\LEAGUE\\LEAGUE.DBR");
}

TEST_F(DbTest, RecordInUseKeepsIndexNumbersInsideTheFile) {
  data.add(state::TEAMS).set("NAME", "CUBS");
  data.add(state::TEAMS).set("NAME", "SOX");
  open();
  s.counters[state::TEAMS].nx = 6;  // counters claiming more than the file holds
  struct Case {
    int record;
    bool ok;
  };
  // The file holds three records and the first is its head, so only 2 and 3 count as in use.
  // Numbers 4 to 6 must fail although the counter would admit some of them.
  for (Case c : {Case{-1, false}, Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true},
                 Case{4, false}, Case{5, false}, Case{6, false}}) {
    EXPECT_EQ(db::record_in_use(s, state::TEAMS, c.record), c.ok) << c.record;
  }
}

TEST(Packdate, StoresYearMonthDay) {
  struct Case {
    const char* text;
    std::string stored;
  };
  // A braced list of zeros is a string of three zero bytes, not an empty one. Letters and blanks
  // pack to zeros, and a blank before a digit is skipped, so the last case gives year 1, month 7,
  // day 4.
  for (const Case& c :
       {Case{"03/15/95", {95, 3, 15}}, Case{"12/31/99", {99, 12, 31}}, Case{"MO/DY/YR", {0, 0, 0}},
        Case{"  /  /  ", {0, 0, 0}}, Case{" 7/ 4/ 1", {1, 7, 4}}}) {
    EXPECT_EQ(db::PACKDATE(c.text), c.stored) << c.text;
  }
  // A negative month can't be stored as a byte and gives error 5, illegal function call.
  EXPECT_EQ(runtime_error_of([] { db::PACKDATE("-1/15/95"); }), 5);
}

TEST(Deleted, MarkIsStarDOrTwoBlanks) {
  struct Case {
    const char* head;
    bool deleted;
  };
  // Only the first two characters decide: three blanks and an X count as deleted, one blank and an
  // A do not. The D must be a capital and follow the star.
  for (Case c : {Case{"*DSMITH", true}, Case{"  ", true}, Case{"   X", true}, Case{" A", false},
                 Case{"AB", false}, Case{"*d", false}, Case{"D*", false}}) {
    EXPECT_EQ(db::is_deleted(c.head), c.deleted) << c.head;
  }
}

}  // namespace
