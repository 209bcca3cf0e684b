/*
 * Runs the reindex job, and INDEXKEY by itself, against data files in a test directory and checks
 * what the job leaves on disk and on the screen. A test adds records, the first of a file getting
 * number 2, and calls open(); after that it may damage files, swap the file system and queue keys
 * for the prompts it expects. Then run() goes through the files, and the test reads back the
 * index, the deleted list, the charter's counters or the log. Keys must be queued before run(),
 * which does not return while a prompt waits.
 */
#include <cerrno>
#include <filesystem>

#include "base/control.h"
#include "db/reindex.h"
#include "db/specs.h"
#include "db_fixture.h"
#include "shell/jobs.h"
#include "system/sys_io.h"

namespace {

using db_test::DbTest;
using db_test::runtime_error_of;
using testing_support::expected_key;
using testing_support::index_bytes;
using testing_support::read_file;
using testing_support::write_file;
using namespace db::field;

// Attributes of a progress row, background in the high four bits and foreground in the low four:
// the fixed words are in kNormal, the file name and the two numbers in kReverse.
constexpr int kNormal = 0x17;
constexpr int kReverse = 0x70;

// The job has no normal return: it ends by throwing BackToMenu, so run() passes only if the job
// got that far.
class Reindex : public DbTest {
 protected:
  // Runs the job to its end in the main menu.
  void run() { EXPECT_THROW(db::REINDEX(s), base::BackToMenu); }
  // Reads a counter from record 1 of the charter file in the test directory, so it shows what the
  // job stored.
  int charter_int(int field) {
    return testing_support::read_record(dir.path(), state::CHARTER, 1).integer(field);
  }
};

// Each part is padded to its field's full length. For PLAYER that is 1 + 25 + 8 + 10 + 2
// characters and 4 colons, 50 in all; the name here has 9 characters and gets 16 blanks.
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
  // One separator is a dash here: 2 + 6 + 2 + 2 + 2 characters and 4 separators make 18.
  EXPECT_EQ(db::INDEXKEY(league, state::LEAGUE), "AA:MINORS:9 -10:4 ");
  // A blank image still gives a key of full length. The 2 bytes that an entry has beyond its key
  // hold the record number.
  for (int f = 0; f < state::kFileCount; ++f) {
    EXPECT_EQ(static_cast<int>(db::INDEXKEY(state::RecordImage{}, f).size()),
              db::file_table(f).entry_length - 2)
        << f;
  }
  // File number 6 raises runtime error 39 instead of giving a key.
  EXPECT_EQ(runtime_error_of([] { db::INDEXKEY(state::RecordImage{}, 6); }), 39);
}

TEST_F(Reindex, DeletedRecordIsListedAndLeftOutOfTheIndex) {
  auto& baker =
      data.add(state::PLAYER).set("NAME", "BAKER, ANN").set("STATUS", "A").set("TEAM", "CUBS");
  data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
  auto& adams =
      data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("STATUS", "A").set("LG.AGE", "10");
  // An entry is 50 key bytes and 2 number bytes, so 500 entries take 26000 bytes. The old index is
  // all Q at just that size, and the job writes over only the 2 entries it needs, 104 bytes; the
  // other 498 stay Q.
  auto expected = index_bytes(state::PLAYER, {{expected_key(baker), 2}, {expected_key(adams), 4}},
                              500, 'Q');
  open();
  write_file(path("PLAYER.DBI"), std::string(26000, 'Q'));
  // The old list is a count of 4 and four nines. The new count 1 and the number 3 cover its first
  // two values, which leaves three nines beyond the reach of the count.
  write_file(path("PLAYER.DEL"), testing_support::del_bytes({9, 9, 9, 9}));
  run();
  EXPECT_EQ(read_file(path("PLAYER.DBI")), expected);
  // The list is the count and the numbers; an older, longer list keeps its tail.
  EXPECT_EQ(testing_support::read_del(dir.path(), state::PLAYER),
            (std::vector<int>{1, 3, 9, 9, 9}));
  EXPECT_EQ(charter_int(kCharterNtPl), 2);
  // 5 is one past the last record number, 4, with the deleted record 3 included.
  EXPECT_EQ(charter_int(kCharterNxPl), 5);
  EXPECT_EQ(charter_int(kCharterIxPl), 1);
  // "Reindexing " at 5, the name in 8 at 16, "   processing: " at 25, r - 1 in 5 at 40,
  // " Deleted records: " at 55 and the count at 74.
  EXPECT_EQ(session.text(10, 5, 71), "Reindexing PLAYER      processing:     3" +
                                         std::string(10, ' ') + " Deleted records:   1");
  // PLAYER is file 4 and has row 4 + 6 = 10. Columns 44 and 75 hold the last digits of the two
  // right-aligned numbers.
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
  // Files 1 to 5 are on rows 7 to 11. Four of them have no records here and still get a row.
  for (int f = 1; f <= 5; ++f) {
    EXPECT_EQ(session.text(f + 6, 5, 11), "Reindexing ") << f;
    EXPECT_EQ(session.text(f + 6, 16, 8), names[f - 1]) << f;
    EXPECT_EQ(session.text(f + 6, 55, 21), " Deleted records:   0") << f;
  }
  // TEAMS, file 2, is on row 8. Its one record has number 2, shown as 2 - 1 = 1.
  EXPECT_EQ(session.text(8, 40, 5), "    1");
}

TEST_F(Reindex, EmptyFileKeepsItsOldIndexBytes) {
  open();
  // 320 bytes are 16 entries of 20, 18 for the key and 2 for the number. An index of the wrong
  // length would be made anew with blanks and lose the Q bytes.
  write_file(path("LEAGUE.DBI"), std::string(320, 'Q'));
  std::filesystem::remove(path("LEAGUE.DEL"));
  run();
  EXPECT_EQ(read_file(path("LEAGUE.DBI")), std::string(320, 'Q'));
  // The missing list is created even with nothing to list, as a 2-byte count of zero.
  EXPECT_EQ(read_file(path("LEAGUE.DEL")), std::string(2, '\0'));
  EXPECT_EQ(charter_int(kCharterNtLg), 0);
  EXPECT_EQ(charter_int(kCharterNxLg), 2);
}

// Equal keys are ordered by the record number's bytes, low byte first, as signed bytes.
TEST_F(Reindex, EqualKeysOrderByRecordNumberBytes) {
  // Numbers 2 to 258 are 257 records. The 253 named OTHER are deleted filler, there so that
  // records 128 and 258 exist; the 4 live ones form two pairs with equal keys.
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
  // The names run backwards so that the records that get the room, 2 and 3 (DD and CC), are not
  // those with the lowest keys.
  for (const char* name : {"DD", "CC", "BB", "AA"})
    data.add(state::TEAMS).set("IDNO", name).set("NAME", name);
  data.max_records(state::TEAMS, 2);
  open();
  std::string records = read_file(path("TEAMS.DBR"));
  std::string shown;
  // Copies row 23 while the job waits at its prompt, before Enter lets it go on.
  session.term().then([&] { shown = session.text(23, 1, 80); }).key(13);
  run();
  EXPECT_NE(shown.find("TEAMS: 2 RECORDS NOT INDEXED - INDEX HOLDS ONLY 2"), std::string::npos)
      << shown;
  EXPECT_EQ(read_file(path("TEAMS.DBI")),
            index_bytes(state::TEAMS,
                        {{expected_key(data.records(state::TEAMS)[0]), 2},
                         {expected_key(data.records(state::TEAMS)[1]), 3}},
                        2));
  // The count is of the 2 entries, not of the 4 live records, while the next number, 6, lies past
  // all four.
  EXPECT_EQ(charter_int(kCharterNtTm), 2);
  EXPECT_EQ(charter_int(kCharterNxTm), 6);
  EXPECT_EQ(read_file(path("TEAMS.DBR")), records);
}

TEST_F(Reindex, IndexWriteErrorIsShownAndTheJobContinues) {
  data.add(state::SPONSORS).set("NAME", "ACME");
  data.add(state::SPONSORS).set("NAME", "GONE").deleted();
  open();
  // The job puts an index in place by a rename, so failing the renames for .DBI stops each index
  // and leaves the other files' writes alone.
  db_test::FailingRename fs(sys::real_file_system(), ".DBI");
  sys::ScopedFileSystem scope(fs);
  // Taken after open() so that the difference holds only the job's own bells: 5 files with 3 each
  // make 15.
  int bells = session.term().bells();
  // Every index write fails; each text stays until a key, then the job goes on.
  std::vector<std::string> shown;
  std::vector<std::string> hints;
  // The four files without records reach the prompt as well, so each of the five needs a step and
  // an Enter.
  for (int file = state::LEAGUE; file <= state::SPONSORS; ++file) {
    session.term()
        .then([&] {
          shown.push_back(session.text(20, 1, 37));
          hints.push_back(session.text(23, 1, 80));
        })
        .key(13);
  }
  run();
  ASSERT_EQ(hints.size(), 5u);
  EXPECT_EQ(shown[4], "Probas Error ( 5 ) Continuing anyway!");
  EXPECT_NE(hints[0].find("LEAGUE.DBI NOT WRITTEN"), std::string::npos) << hints[0];
  EXPECT_NE(hints[4].find("SPONSORS.DBI NOT WRITTEN"), std::string::npos) << hints[4];
  EXPECT_EQ(session.term().bells() - bells, 15);  // the bell and the box's beep, per file
  // A failed index does not hold back the rest of that file's work: its deleted list and its count
  // are still stored.
  EXPECT_EQ(testing_support::read_del(dir.path(), state::SPONSORS), (std::vector<int>{1, 3}));
  EXPECT_EQ(charter_int(kCharterNtSp), 1);
}

// Damaged index and deleted-record files are made anew from the record file: the index
// at its full size with blank unused entries, the list exactly as long as it needs.
// A terminal closed at the prompt of the second file's failed index ends the job there;
// the log says why and after which record.
TEST_F(Reindex, ATerminalClosedAtAPromptIsLoggedAsCutShortWithWhy) {
  open();
  db_test::FailingRename fs(sys::real_file_system(), ".DBI");
  sys::ScopedFileSystem scope(fs);
  // Enter answers the prompt for LEAGUE; the one for TEAMS meets the closed terminal.
  session.term().key(13).then([] {}).close();
  // The job ends with TerminalClosed here, not with BackToMenu, so run() would not do.
  EXPECT_THROW(db::REINDEX(s), base::TerminalClosed);
  const std::string log = read_file(path("KESTREL.LOG"));
  EXPECT_TRUE(
      log.ends_with(" | reindex | job cut short (the terminal was closed or the program "
                    "was told to end) after CHARTER charter record\n"))
      << log;
}

TEST_F(Reindex, MissingCutAndOverlongFilesAreMadeAnew) {
  auto& cubs = data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS");
  auto& coach = data.add(state::ADULTS).set("NAME", "COACH, CAL");
  data.add(state::ADULTS).set("NAME", "GONE, AL").deleted();
  auto& adams = data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  open();
  // ADULTS.DBI is too short, PLAYER.DBI is missing and TEAMS.DBI is 4 bytes too long. ADULTS.DEL
  // gets 3 bytes, one more than a bare count, and PLAYER.DEL is missing.
  write_file(path("ADULTS.DBI"), "short");
  std::filesystem::remove(path("PLAYER.DBI"));
  write_file(path("TEAMS.DBI"), read_file(path("TEAMS.DBI")) + "tail");
  write_file(path("ADULTS.DEL"), "odd");
  std::filesystem::remove(path("PLAYER.DEL"));
  run();
  const int mx_tm = data.max_records(state::TEAMS);
  const int mx_ad = data.max_records(state::ADULTS);
  const int mx_pl = data.max_records(state::PLAYER);
  // In an index made anew the unused entries are blank, whereas one of the right size keeps its
  // old bytes there.
  EXPECT_EQ(read_file(path("TEAMS.DBI")),
            index_bytes(state::TEAMS, {{expected_key(cubs), 2}}, mx_tm, ' '));
  EXPECT_EQ(read_file(path("ADULTS.DBI")),
            index_bytes(state::ADULTS, {{expected_key(coach), 2}}, mx_ad, ' '));
  EXPECT_EQ(read_file(path("PLAYER.DBI")),
            index_bytes(state::PLAYER, {{expected_key(adams), 2}}, mx_pl, ' '));
  EXPECT_EQ(read_file(path("ADULTS.DEL")), testing_support::del_bytes({3}));
  EXPECT_EQ(read_file(path("PLAYER.DEL")), testing_support::del_bytes({}));
  EXPECT_EQ(charter_int(kCharterNtAd), 1);
  const std::string log = read_file(path("KESTREL.LOG"));
  // A TEAMS entry takes 62 bytes, so the size logged is that of the full index and the 4 bytes of
  // the tail.
  for (const std::string& line :
       {"rebuilt TEAMS.DBI (" + std::to_string(mx_tm * 62 + 4) + " bytes",
        std::string("rebuilt ADULTS.DBI (5 bytes"), std::string("rebuilt PLAYER.DBI (missing)"),
        std::string("rebuilt ADULTS.DEL (3 bytes, cut short)"),
        std::string("rebuilt PLAYER.DEL (missing)")}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

// An index that the format cannot hold (over 65000 bytes) is not written, and the job
// says so and goes on with the next file.
TEST_F(Reindex, AnIndexTooBigForTheFormatIsReportedAndTheJobGoesOn) {
  // ADULTS has no records in this test: the size of the full index counts against the limit, not
  // the entries in use.
  data.max_records(state::ADULTS, 1000);
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  open();
  const std::string adults_index = read_file(path("ADULTS.DBI"));
  std::string shown;
  session.term().then([&] { shown = session.text(20, 1, 39); }).key(13);
  run();
  EXPECT_EQ(shown, "Probas Error ( 255 ) Continuing anyway!");
  EXPECT_EQ(read_file(path("ADULTS.DBI")), adults_index);
  EXPECT_EQ(session.text(10, 5, 11), "Reindexing ");  // PLAYER done after it
  EXPECT_EQ(charter_int(kCharterNtPl), 1);
}

TEST_F(Reindex, RequestCodeOneHandsBackToTheMainProgram) {
  open();
  // Both start out nonzero, so that the zeros checked below show that the refused hand-over
  // cleared them.
  s.request_code = 1;
  s.return_flag = 7;
  s.program_dir = dir.data_dir();  // no HARRIER.EXE: the hand-over is refused
  std::string shown;
  session.term().then([&] { shown = session.text(23, 1, 80); }).key(13);
  EXPECT_THROW(shell::start_job(s, *shell::find_job(1, 1)), base::BackToMenu);
  EXPECT_NE(shown.find("PUT DISK WITH `HARRIER'"), std::string::npos) << shown;
  EXPECT_EQ(s.request_code, 0);
  EXPECT_EQ(s.return_flag, 0);
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(s.channels[c].fd, -1) << c;
}

}  // namespace
