#include <cerrno>
#include <filesystem>

#include "console/control.h"
#include "console/sys_io.h"
#include "db/reindex.h"
#include "db/specs.h"
#include "db_fixture.h"

namespace {

using db_test::DbTest;
using db_test::runtime_error_of;
using testing_support::expected_key;
using testing_support::index_bytes;
using testing_support::read_file;
using testing_support::write_file;
using namespace db::field;

constexpr int kNormal = 0x17;
constexpr int kReverse = 0x70;

class Reindex : public DbTest {
 protected:
  // Runs the job to its end in the main menu.
  void run() { EXPECT_THROW(db::REINDEX(s), console::BackToMenu); }
  int charter_int(int field) {
    return testing_support::read_record(dir.path(), state::CHARTER, 1).integer(field);
  }
};

TEST(Indexkey, KeysAreFieldsAtFullLengthWithSeparators) {
  state::RecordImage image{};
  image[18].raw = "A";
  image[0].raw = "SMITH, JO";
  image[21].raw = "MAJORS";
  image[22].raw = "CUBS";
  image[6].raw = "11";
  std::string key = db::INDEXKEY(image, state::PLAYER);
  EXPECT_EQ(key, "A:SMITH, JO" + std::string(16, ' ') + ":MAJORS  :CUBS      :11");
  EXPECT_EQ(key.size(), 50u);
  state::RecordImage league{};
  league[0].raw = "AA";
  league[1].raw = "MINORS";
  league[2].raw = "9";
  league[3].raw = "10";
  league[4].raw = "4";
  EXPECT_EQ(db::INDEXKEY(league, state::LEAGUE), "AA:MINORS:9 -10:4 ");
  for (int f = 0; f < state::kFileCount; ++f) {
    EXPECT_EQ(static_cast<int>(db::INDEXKEY(state::RecordImage{}, f).size()),
              db::file_table(f).entry_length - 2) << f;
  }
  EXPECT_EQ(runtime_error_of([] { db::INDEXKEY(state::RecordImage{}, 6); }), 39);
}

TEST_F(Reindex, DeletedRecordIsListedAndLeftOutOfTheIndex) {
  auto& baker = data.add(state::PLAYER).set("NAME", "BAKER, ANN").set("STATUS", "A").set("TEAM", "CUBS");
  data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
  auto& adams = data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("STATUS", "A").set("LG.AGE", "10");
  auto expected = index_bytes(state::PLAYER, {{expected_key(baker), 2}, {expected_key(adams), 4}}, 500, 'Q');
  open();
  write_file(path("PLAYER.DBI"), std::string(26000, 'Q'));
  write_file(path("PLAYER.DEL"), testing_support::del_bytes({9, 9, 9, 9}));
  run();
  EXPECT_EQ(read_file(path("PLAYER.DBI")), expected);
  // The list is the count and the numbers; an older, longer list keeps its tail.
  EXPECT_EQ(testing_support::read_del(dir.path(), state::PLAYER), (std::vector<int>{1, 3, 9, 9, 9}));
  EXPECT_EQ(charter_int(kCharterNtPl), 2);
  EXPECT_EQ(charter_int(kCharterNxPl), 5);
  EXPECT_EQ(charter_int(kCharterIxPl), 1);
  // "Reindexing " at 5, the name in 8 at 16, "   processing: " at 25, r - 1 in 5 at 40,
  // " Deleted records: " at 55 and the count at 74.
  EXPECT_EQ(session.text(10, 5, 71), "Reindexing PLAYER      processing:     3" + std::string(10, ' ') +
                                         " Deleted records:   1");
  EXPECT_EQ(session.attr(10, 5), kNormal);
  EXPECT_EQ(session.attr(10, 16), kReverse);
  EXPECT_EQ(session.attr(10, 25), kNormal);
  EXPECT_EQ(session.attr(10, 44), kReverse);
  EXPECT_EQ(session.attr(10, 55), kNormal);
  EXPECT_EQ(session.attr(10, 75), kReverse);
}

TEST_F(Reindex, OneProgressRowPerFileInOrder) {
  data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS");
  open();
  run();
  const char* names[] = {"LEAGUE  ", "TEAMS   ", "ADULTS  ", "PLAYER  ", "SPONSORS"};
  for (int f = 1; f <= 5; ++f) {
    EXPECT_EQ(session.text(f + 6, 5, 11), "Reindexing ") << f;
    EXPECT_EQ(session.text(f + 6, 16, 8), names[f - 1]) << f;
    EXPECT_EQ(session.text(f + 6, 55, 21), " Deleted records:   0") << f;
  }
  EXPECT_EQ(session.text(8, 40, 5), "    1");
}

TEST_F(Reindex, EmptyFileKeepsItsOldIndexBytes) {
  open();
  write_file(path("LEAGUE.DBI"), std::string(320, 'Q'));
  std::filesystem::remove(path("LEAGUE.DEL"));
  run();
  EXPECT_EQ(read_file(path("LEAGUE.DBI")), std::string(320, 'Q'));
  EXPECT_EQ(read_file(path("LEAGUE.DEL")), std::string(2, '\0'));
  EXPECT_EQ(charter_int(kCharterNtLg), 0);
  EXPECT_EQ(charter_int(kCharterNxLg), 2);
}

// Equal keys are ordered by the record number's bytes, low byte first, as signed bytes.
TEST_F(Reindex, EqualKeysOrderByRecordNumberBytes) {
  for (int r = 2; r <= 258; ++r) {
    auto& rec = data.add(state::PLAYER);
    if (r == 3 || r == 258) {
      rec.set("NAME", "SAME, SAM");
    } else if (r == 2 || r == 128) {
      rec.set("NAME", "TWIN, TOM");
    } else {
      rec.set("NAME", "OTHER").deleted();
    }
  }
  open();
  run();
  auto entries = testing_support::read_index(dir.path(), state::PLAYER, 4);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].record, 258);  // 02h 01h before 03h 00h
  EXPECT_EQ(entries[1].record, 3);
  EXPECT_EQ(entries[2].record, 128);  // 80h is a negative byte
  EXPECT_EQ(entries[3].record, 2);
  EXPECT_EQ(testing_support::read_del(dir.path(), state::PLAYER).front(), 253);
}

TEST_F(Reindex, MoreLiveRecordsThanTheIndexHoldsAreReportedNotWrittenPastIt) {
  for (const char* name : {"DD", "CC", "BB", "AA"}) data.add(state::TEAMS).set("IDNO", name).set("NAME", name);
  data.max_records(state::TEAMS, 2);
  open();
  std::string records = read_file(path("TEAMS.DBR"));
  std::string shown;
  session.term().then([&] { shown = session.text(23, 1, 80); }).key(13);
  run();
  EXPECT_NE(shown.find("TEAMS: 2 RECORDS NOT INDEXED - INDEX HOLDS ONLY 2"), std::string::npos) << shown;
  EXPECT_EQ(read_file(path("TEAMS.DBI")),
            index_bytes(state::TEAMS, {{expected_key(data.records(state::TEAMS)[0]), 2},
                                       {expected_key(data.records(state::TEAMS)[1]), 3}}, 2));
  EXPECT_EQ(charter_int(kCharterNtTm), 2);
  EXPECT_EQ(charter_int(kCharterNxTm), 6);
  EXPECT_EQ(read_file(path("TEAMS.DBR")), records);
}

TEST_F(Reindex, IndexWriteErrorIsShownAndTheJobContinues) {
  data.add(state::SPONSORS).set("NAME", "ACME");
  data.add(state::SPONSORS).set("NAME", "GONE").deleted();
  open();
  db_test::FailingRename fs(console::sys::real_file_system(), ".DBI");
  console::sys::ScopedFileSystem scope(fs);
  int bells = session.term().bells();
  run();
  EXPECT_EQ(session.text(20, 1, 37), "Probas Error ( 5 ) Continuing anyway!");
  EXPECT_EQ(session.term().bells() - bells, 5);
  EXPECT_EQ(testing_support::read_del(dir.path(), state::SPONSORS), (std::vector<int>{1, 3}));
  EXPECT_EQ(charter_int(kCharterNtSp), 1);
}

TEST_F(Reindex, BadOldIndexStopsBeforeThatFile) {
  data.add(state::ADULTS).set("NAME", "COACH, CAL");
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  open();
  write_file(path("ADULTS.DBI"), "short");
  std::string player_index = read_file(path("PLAYER.DBI"));
  session.term().key(13);
  run();
  EXPECT_EQ(session.text(8, 5, 11), "Reindexing ");  // TEAMS done
  EXPECT_EQ(session.text(9, 5, 11), std::string(11, ' '));
  EXPECT_EQ(read_file(path("ADULTS.DBI")), "short");
  EXPECT_EQ(read_file(path("PLAYER.DBI")), player_index);
}

TEST_F(Reindex, RequestCodeOneHandsBackToTheMainProgram) {
  open();
  s.request_code = 1;
  s.return_flag = 7;
  s.program_dir = dir.data_dir();  // no HARRIER.EXE: the hand-over is refused
  std::string shown;
  session.term().then([&] { shown = session.text(23, 1, 80); }).key(13);
  run();
  EXPECT_NE(shown.find("PUT DISK WITH `HARRIER'"), std::string::npos) << shown;
  EXPECT_EQ(s.request_code, 0);
  EXPECT_EQ(s.return_flag, 0);
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(s.channels[c].fd, -1) << c;
}

}  // namespace
