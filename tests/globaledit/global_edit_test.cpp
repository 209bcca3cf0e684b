// The global edit end to end: scripted keys, fixture files, screen texts and file bytes.

#include "globaledit/global_edit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "db/index.h"
#include "db/records.h"
#include "support/fixtures.h"
#include "support/run_job.h"
#include "support/session.h"

namespace {

namespace keys = console::keys;
using testing_support::Ending;
using testing_support::Record;
using testing_support::run_job;

// Drives globaledit::global_edit through a scripted keyboard and compares screen texts and raw
// record bytes with what each test expects. A test adds records, has open() write them and make
// one file current, queues its keys, and then calls run(). The checks given to then() sit in the
// same queue as the keys, so they see the screen at that point of the job and not at its end. The
// Record copies kept from data.add() are the starting point for the bytes expected afterwards.
class GlobalEdit : public ::testing::Test {
 protected:
  // Writes the data set and makes `file` current as the main menu does.
  void open(int file) {
    // The files must be on disk before open_data_set() reads the folder, so a record added after
    // open() would not be in them.
    data.write();
    testing_support::open_data_set(s, dir.path());
    testing_support::make_current(s, file);
  }

  // The keys have to be queued before this call, because the job reads them from the script and
  // control comes back only when it has ended.
  Ending run() {
    return run_job([&] { globaledit::global_edit(s); }, &error);
  }

  // Record numbers count from the start of the file, whose first record holds no data: the first
  // record added is number 2, the third is number 4.
  std::string record(int file, int r) const {
    return testing_support::record_bytes(dir.path(), file, r);
  }

  // Keys up to the tag browser: the warning screen, and the sort order where there is one.
  void to_browser(const char* order = nullptr) {
    term.key(keys::kEnter);
    if (order != nullptr) term.type(order);
  }

  // Keys from the print offer (declined) to the mode question.
  void field_and_value(const std::string& field, const std::string& value, const char* mode) {
    term.type("N").key(keys::kEnter);
    term.type(field).key(keys::kEnter);
    term.type(value).key(keys::kEnter);
    term.type(mode).key(keys::kEnter);
  }

  testing_support::TempDir dir;
  // Needs dir built first, so the order of these members matters; term below likewise refers into
  // session.
  testing_support::DataSet data{dir.path()};
  state::SharedState s;
  testing_support::ScriptedSession session;
  console::ScriptedTerminal& term = session.term();
  int error = 0;
};

TEST_F(GlobalEdit, TeamsWonSetAutomaticallyWithGamesAndPctRecalculated) {
  const Record cubs = data.add(state::TEAMS)
                          .set("IDNO", "0001")
                          .set("NAME", "CUBS")
                          .set("WON", 1)
                          .set("LOST", 2)
                          .set("TIED", 1)
                          .set("GAMES", 4.0)
                          .set("PCT", 0.25);
  const Record reds = data.add(state::TEAMS).set("IDNO", "0002").set("NAME", "REDS").set("WON", 7);
  const Record mets = data.add(state::TEAMS).set("IDNO", "0003").set("NAME", "METS");
  open(state::TEAMS);
  to_browser();
  // Enter tags CUBS and moves on to REDS, so a single Down is enough to reach METS.
  term.key(keys::kEnter).ext(keys::kDown).key(keys::kEnter).ext(keys::kF9);  // CUBS, METS
  // N declines the print offer, 5 is the number of the WON field and 3 its new value.
  term.type("N").key(keys::kEnter).type("5").key(keys::kEnter).type("3").key(keys::kEnter);
  // A wrong answer to the mode question rings the bell and asks again on the next line.
  term.type("X").key(keys::kEnter).then([&] {
    EXPECT_EQ(session.text(10, 1, 50), " Auto or Manual change or `ESC' to EXIT [ A or M ]");
    EXPECT_EQ(session.text(11, 1, 50), " Auto or Manual change or `ESC' to EXIT [ A or M ]");
  });
  term.type("A").key(keys::kEnter);
  ASSERT_EQ(run(), Ending::BackToMenu);

  Record cubs_after = cubs;
  // GAMES is the sum of WON, LOST and TIED, here 3 + 2 + 1 = 6, and PCT is WON over GAMES, 3 / 6 =
  // 0.5. METS has no losses or ties, so it gets 3 / 3 = 1.0.
  cubs_after.set("WON", 3).set("GAMES", 6.0).set("PCT", 0.5);
  Record mets_after = mets;
  mets_after.set("WON", 3).set("GAMES", 3.0).set("PCT", 1.0);
  EXPECT_EQ(record(state::TEAMS, 2), cubs_after.bytes());
  // REDS was added with WON but without GAMES or PCT, so a recalculation that reached an untagged
  // team would show in these bytes.
  EXPECT_EQ(record(state::TEAMS, 3), reds.bytes());
  EXPECT_EQ(record(state::TEAMS, 4), mets_after.bytes());
  // The last team's form stays on the screen with the running count.
  EXPECT_EQ(session.text(10, 8, 8), "WON:   3");
  // The first number counts the tagged records gone through, the second is the number of teams in
  // the file and not of those tagged.
  EXPECT_EQ(session.text(4, 64, 16), "Record:  2 of  3");
  EXPECT_EQ(session.text(25, 35, 10), " 2 CHANGED");
}

TEST_F(GlobalEdit, PlayerDuesManualWithYesNoLowerCaseAndEsc) {
  const Record adams = data.add(state::PLAYER)
                           .set("NAME", "ADAMS, TOM")
                           .set("DUES", 40.0)
                           .set("PAID", 10.0)
                           .set("OWES", 30.0);
  const Record baker = data.add(state::PLAYER).set("NAME", "BAKER, AL").set("PAID", 5.0);
  const Record clark = data.add(state::PLAYER).set("NAME", "CLARK, ED");
  open(state::PLAYER);
  to_browser("1");
  // Alt-F10 tags all three players, so the pass asks about ADAMS, BAKER and CLARK in turn.
  term.ext(keys::kAltF10).ext(keys::kF9);
  field_and_value("68", "45.5", "M");
  term.then([&] {
    EXPECT_EQ(session.text(23, 1, 27), "CHANGE FIELD 68  TO $ 45.50");
    EXPECT_EQ(session.text(24, 1, 14), "  ( Y or N ): ");
    EXPECT_EQ(session.text(4, 64, 16), "Record:  1 of  3");
    EXPECT_EQ(session.text(5, 4, 16), "NAME: ADAMS, TOM");
  });
  term.type("Y");
  // The count is taken inside the script, just before the lower-case n is read; taken here it
  // would be the count before the job had even started.
  int bells = 0;
  term.then([&] {
    EXPECT_EQ(session.text(5, 4, 15), "NAME: BAKER, AL");
    bells = term.bells();
  });
  // Only a capital letter answers this question: n rings the bell once and leaves BAKER waiting
  // for an answer.
  term.type("n").then([&] {
    EXPECT_EQ(term.bells(), bells + 1);
    EXPECT_EQ(session.text(5, 4, 15), "NAME: BAKER, AL");  // shown again
  });
  term.type("N").then([&] { EXPECT_EQ(session.text(5, 4, 15), "NAME: CLARK, ED"); });
  // Esc at CLARK ends the pass but does not undo the Y already given for ADAMS.
  term.key(keys::kEsc);
  ASSERT_EQ(run(), Ending::BackToMenu);

  Record adams_after = adams;
  // OWES follows from DUES less PAID: 45.5 - 10 = 35.5. BAKER has a PAID amount but no OWES, so
  // recalculating a refused record would be noticed below.
  adams_after.set("DUES", 45.5).set("OWES", 35.5);
  EXPECT_EQ(record(state::PLAYER, 2), adams_after.bytes());
  EXPECT_EQ(record(state::PLAYER, 3), baker.bytes());
  EXPECT_EQ(record(state::PLAYER, 4), clark.bytes());
}

TEST_F(GlobalEdit, AHandedOverAnswerKeyEndsThePassLikeEsc) {
  const Record adams = data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  open(state::PLAYER);
  // An extended key is held as two characters, a zero and then the key's code. The braces build
  // the string from both; made from a C string it would end at the zero.
  s.answer_keys = {std::string{'\0', static_cast<char>(keys::kF10)}, ""};
  to_browser("1");
  term.key(keys::kEnter).ext(keys::kF9);
  field_and_value("68", "45.5", "M");
  // F2 is not among the handed-over keys, so the question has to be still there after it.
  term.ext(keys::kF2).then([&] { EXPECT_EQ(session.text(24, 1, 14), "  ( Y or N ): "); });
  term.ext(keys::kF10);
  EXPECT_EQ(run(), Ending::BackToMenu);
  // If F2 had ended the pass, F10 would be left over in the script.
  EXPECT_TRUE(term.drained());
  EXPECT_EQ(record(state::PLAYER, 2), adams.bytes());
}

TEST_F(GlobalEdit, AdultsInPositionOrderFoundByLetterAndChangedAfterTheQuestion) {
  const Record doe = data.add(state::ADULTS).set("NAME", "DOE, JANE").set("POSITION", "COACH");
  const Record roe = data.add(state::ADULTS).set("NAME", "ROE, RICH").set("POSITION", "MANAGER");
  open(state::ADULTS);
  // Order 4 sorts by position, which puts DOE the COACH ahead of ROE the MANAGER.
  to_browser("4");
  term.type("R").key(keys::kEnter).ext(keys::kF9);  // R finds ROE at the name column
  field_and_value("11", "YES", "M");
  term.then([&] {
    EXPECT_EQ(session.text(23, 1, 26), "CHANGE FIELD 11  TO YES   ");
    EXPECT_EQ(session.attr(23, 21), 0xF0);  // blinking black on white
    EXPECT_EQ(session.text(11, 45, 20), "POSITION: MANAGER   ");
  });
  term.type("Y");
  ASSERT_EQ(run(), Ending::BackToMenu);
  // The order chosen at the browser stays in the shared state after the job.
  EXPECT_EQ(s.cur_index_order, 4);
  EXPECT_EQ(record(state::ADULTS, 2), doe.bytes());
  Record roe_after = roe;
  roe_after.set("CERTIFIED", "YES");
  EXPECT_EQ(record(state::ADULTS, 3), roe_after.bytes());
}

// A typed date is read by its separators; one that names no calendar day is refused and
// the field is asked again, with the record left as it was.
TEST_F(GlobalEdit, TypedDatesAreReadByTheirSeparatorsAndNoCalendarDayIsRefused) {
  struct Case {
    const char* typed;
    std::string stored;  // empty: refused
  };
  // A date is stored as three bytes, year, month and day, so 07/04/86 becomes 86, 7, 4.
  const std::string birth_date = {86, 7, 4};
  // The accepted cases include a one-digit year kept as typed (1/2/5 gives year 5), February 29 in
  // years 96 and 00, and an empty entry, which is stored as three zero bytes. Those zeros still
  // make a string of length 3, so the case does not count as refused. The refused ones include a
  // four-digit year, missing or surplus separators and days outside the month.
  for (const Case& c :
       {Case{"03/15/95", {95, 3, 15}}, Case{"3/15/95", {95, 3, 15}}, Case{"3-15-95", {95, 3, 15}},
        Case{"1/2/5", {5, 1, 2}}, Case{"2/29/96", {96, 2, 29}}, Case{"2/29/00", {0, 2, 29}},
        Case{"", {0, 0, 0}}, Case{"031527", ""}, Case{"2/29/95", ""}, Case{"4/31/95", ""},
        Case{"13/1/95", ""}, Case{"0/10/95", ""}, Case{"3/0/95", ""}, Case{"3/15", ""},
        Case{"3/15/95/", ""}, Case{"3/5/1995", ""}, Case{"3.15.95", ""}, Case{"3//95", ""}}) {
    SCOPED_TRACE(c.typed);
    // Each case gets its own folder and state, so a date stored by one cannot pass for the result
    // of the next; only the scripted terminal is shared.
    testing_support::TempDir here;
    testing_support::DataSet set(here.path());
    const Record player = set.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("D.O.B", "07/04/86");
    set.write();
    state::SharedState st;
    testing_support::open_data_set(st, here.path());
    // SELECTFILE() is given nothing but the state, so the file and its channel, one higher than
    // the file number, are set first.
    st.file = state::PLAYER;
    st.channel = state::PLAYER + 1;
    db::SELECTFILE(st);
    term.key(keys::kEnter).type("1").key(keys::kEnter).ext(keys::kF9);
    term.type("N").key(keys::kEnter).type("5").key(keys::kEnter);
    term.key(25).type(c.typed).key(keys::kEnter);  // Ctrl-Y clears the field first
    if (c.stored.empty()) {
      term.then([&] {
        EXPECT_NE(session.row(23).find(" NOT A DATE - TYPE MM/DD/YY "), std::string::npos);
      });
      // Enter clears the message and leads back to the choice of field, not to the date; Esc there
      // leaves the job.
      term.key(keys::kEnter).then([&] {
        EXPECT_EQ(session.text(7, 2, 29), "Which FIELD to GLOBAL CHANGE ");
      });
      term.key(keys::kEsc);
    } else {
      // Only an accepted date gets as far as the Auto or Manual question.
      term.type("A").key(keys::kEnter);
    }
    ASSERT_EQ(run_job([&] { globaledit::global_edit(st); }), Ending::BackToMenu);
    Record expected = player;
    expected.raw(5, c.stored.empty() ? birth_date : c.stored);
    EXPECT_EQ(testing_support::record_bytes(here.path(), state::PLAYER, 2), expected.bytes());
    // The terminal is used again by the next case, where a leftover key would answer the wrong
    // question.
    EXPECT_TRUE(term.drained());
  }
}

TEST_F(GlobalEdit, TextFieldsAreBlankFilledOrCutToTheField) {
  for (const char* typed : {"RED", "BLUEGREEN"}) {
    SCOPED_TRACE(typed);
    testing_support::TempDir here;
    testing_support::DataSet set(here.path());
    const Record team =
        set.add(state::TEAMS).set("IDNO", "0001").set("NAME", "CUBS").set("COLOR", "ORANGE");
    set.write();
    state::SharedState st;
    testing_support::open_data_set(st, here.path());
    st.file = state::TEAMS;
    st.channel = state::TEAMS + 1;
    db::SELECTFILE(st);
    term.key(keys::kEnter).key(keys::kEnter).ext(keys::kF9);
    field_and_value("4", typed, "A");
    term.key(keys::kEnter);  // COLOR is part of the index key: the rebuilt index is said
    ASSERT_EQ(run_job([&] { globaledit::global_edit(st); }), Ending::BackToMenu);
    Record expected = team;
    // COLOR is six characters wide, so BLUEGREEN is cut to BLUEGR.
    expected.set("COLOR", std::string(typed).substr(0, 6));
    const std::string after = testing_support::record_bytes(here.path(), state::TEAMS, 2);
    EXPECT_EQ(after, expected.bytes());
    // Looks at the bytes of COLOR directly, at offset 50 of the record, so the blank filling is
    // checked without relying on how Record::set() fills a field.
    EXPECT_EQ(after.substr(50, 6), std::string(typed).size() > 6 ? "BLUEGR" : "RED   ");
  }
}

TEST_F(GlobalEdit, ALongFieldIsTypedOnTheNextLineAndSponsorsChange) {
  const Record acme = data.add(state::SPONSORS).set("NAME", "ACME").set("HISTORY1", "OLD NOTE");
  open(state::SPONSORS);
  to_browser();
  term.key(keys::kEnter).ext(keys::kF9);
  term.type("N").key(keys::kEnter).type("19").key(keys::kEnter).then([&] {
    EXPECT_EQ(session.text(8, 2, 40), "You have selected the `HISTORY1: ' Field");
    EXPECT_EQ(session.text(9, 1, 17), " Enter NEW DATA: ");
    // The entry field starts blank although the record holds OLD NOTE, and its 55 columns are in
    // reverse up to the last one.
    EXPECT_EQ(session.text(10, 1, 55), std::string(55, ' '));
    EXPECT_EQ(session.attr(10, 55), s.attr.reverse);
  });
  term.key(25).type("PAID IN FULL").key(keys::kEnter).type("A").key(keys::kEnter);
  ASSERT_EQ(run(), Ending::BackToMenu);
  Record expected = acme;
  expected.set("HISTORY1", "PAID IN FULL");
  EXPECT_EQ(record(state::SPONSORS, 2), expected.bytes());
}

TEST_F(GlobalEdit, AFieldNumberPastTheLastFieldIsRefusedAndAskedAgain) {
  const Record adams = data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  open(state::PLAYER);
  to_browser("1");
  term.key(keys::kEnter).ext(keys::kF9);
  // 71 is the first number past the limit, as 70 is still allowed.
  term.type("N").key(keys::kEnter).type("71").key(keys::kEnter).then([&] {
    EXPECT_NE(session.row(23).find("CAN ONLY CHANGE 0 TO 70"), std::string::npos);
  });
  term.key(keys::kEnter).then([&] {
    EXPECT_EQ(session.text(7, 2, 29), "Which FIELD to GLOBAL CHANGE ");
    // The refused 71 is gone from the entry field when the question comes back.
    EXPECT_EQ(session.text(7, 31, 2), "  ");
  });
  term.key(keys::kEsc);
  EXPECT_EQ(run(), Ending::BackToMenu);
  EXPECT_EQ(record(state::PLAYER, 2), adams.bytes());
}

TEST_F(GlobalEdit, TaggingNothingEndsBeforeAnyQuestion) {
  data.add(state::LEAGUE).set("GROUP", "01").set("NAME", "MAJORS");
  open(state::LEAGUE);
  to_browser();
  term.ext(keys::kF9);
  EXPECT_EQ(run(), Ending::BackToMenu);
  // The script ends with F9 and no prompt was set, so the job returned without asking for a field
  // or a value.
  EXPECT_TRUE(s.prompt.empty());
  EXPECT_TRUE(term.drained());
}

// Index entries that point at no data record: each kind said once before the pass, the
// records never read or written; Esc at the message leaves before anything is written.
TEST_F(GlobalEdit, IndexEntriesPointingAtNoDataRecordAreSaidOnceAndSkipped) {
  // The messages number records one lower than the index entries do: an entry pointing at 40 is
  // reported as record 39, and one pointing at 1 as record 0. At most three numbers are listed,
  // then dots.
  const struct Case {
    const char* name;
    std::vector<int> points_at;  // record of each index entry, -1: as it is
    int next_record;             // TEAMS next-record counter, 0: as it is
    std::vector<std::string> messages;
    bool esc;
  } cases[] = {
      {"one outside", {40, -1, -1}, 0, {" RECORD 39 IS NOT IN THE FILE - SKIPPED "}, false},
      {"first record and two outside",
       {1, 40, 41},
       0,
       {" RECORD 0 IS THE FILE'S FIRST RECORD AND HOLDS NO DATA - SKIPPED ",
        " 2 RECORDS ARE NOT IN THE FILE - SKIPPED: 39 40 "},
       false},
      {"damaged counter, Esc",
       {-1, -1, -1},
       -1,
       {" 3 RECORDS ARE NOT IN THE FILE - SKIPPED: 1 2 3 "},
       true},
      {"damaged counter, many",
       {-1, -1, -1, -1},
       -1,
       {" 4 RECORDS ARE NOT IN THE FILE - SKIPPED: 1 2 3 ... "},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir folder;
    testing_support::DataSet teams{folder.path()};
    std::vector<Record> before;
    // The rising IDNO keeps the index in the order of adding, so entry k belongs to before[k],
    // which is record k + 2 of the file.
    for (std::size_t k = 0; k < c.points_at.size(); ++k) {
      before.push_back(teams.add(state::TEAMS)
                           .set("IDNO", "000" + std::to_string(k + 1))
                           .set("NAME", "TEAM" + std::to_string(k)));
    }
    teams.write();
    state::SharedState st;
    testing_support::open_data_set(st, folder.path());
    testing_support::make_current(st, state::TEAMS);
    // Entries are 62 bytes long with the record number at offset 60, so that of entry 1 is at byte
    // 122. They are altered in memory once make_current() has set up the index; the values used
    // here fit in one byte.
    for (std::size_t k = 0; k < c.points_at.size(); ++k) {
      if (c.points_at[k] >= 0)
        st.index_buffer[k * 62 + 60] = static_cast<std::uint8_t>(c.points_at[k]);
    }
    // A next-record counter of -1 leaves no record inside the file, so even entries that point at
    // real records are reported and skipped.
    if (c.next_record != 0) st.counters[state::TEAMS].nx = c.next_record;
    const std::string bytes_before = testing_support::read_file(folder.file("TEAMS.DBR"));
    testing_support::ScriptedSession screen;
    console::ScriptedTerminal& keys_in = screen.term();
    keys_in.key(keys::kEnter).ext(keys::kAltF10).ext(keys::kF9);
    keys_in.type("N").key(keys::kEnter).type("13").key(keys::kEnter);
    keys_in.type("RED").key(keys::kEnter).type("A").key(keys::kEnter);
    // The messages come one after the other, each waiting for its own key; Enter goes on to the
    // next one or to the pass.
    for (const std::string& message : c.messages) {
      keys_in.then(
          [&] { EXPECT_NE(screen.row(23).find(message), std::string::npos) << screen.row(23); });
      keys_in.key(c.esc ? keys::kEsc : keys::kEnter);
    }
    int failure = 0;
    ASSERT_EQ(run_job([&] { globaledit::global_edit(st); }, &failure), Ending::BackToMenu);
    EXPECT_TRUE(keys_in.drained());
    const std::string bytes_after = testing_support::read_file(folder.file("TEAMS.DBR"));
    // Writing to record 40 of so short a file would make it longer, so an equal size shows that
    // this did not happen.
    EXPECT_EQ(bytes_after.size(), bytes_before.size());
    if (c.esc) {
      EXPECT_EQ(bytes_after, bytes_before);
      // Esc at the message leaves even before the BACKUP folder is made.
      EXPECT_FALSE(std::filesystem::exists(folder.file("BACKUP")));
    }
    // Exactly the records that the untouched entries point at got the new phone.
    for (std::size_t k = 0; k < c.points_at.size(); ++k) {
      Record expected = before[k];
      // In the first case entry 0 points at 40, so record 2 keeps its old bytes while records 3
      // and 4 get the new value.
      if (c.points_at[k] < 0 && c.next_record == 0) expected.set("PH", "RED");
      EXPECT_EQ(testing_support::record_bytes(folder.path(), state::TEAMS, static_cast<int>(k) + 2),
                expected.bytes());
    }
    db::close_record_files(st);
  }
}

// The browser of each file: its place, width and column heading.
TEST_F(GlobalEdit, EachFileListsItsEntriesUnderItsHeading) {
  struct Case {
    int file;
    const char* order;
    int left;
    std::string title;
  };
  const Case cases[] = {
      {state::PLAYER, "3", 13, "S:LEAGUE  :TEAM NAME :  LAST, FIRST - PLAYER   :AG"},
      {state::ADULTS, "1", 4,
       "S:  LAST, FIRST - ADULTS   :POSITION  :LEAGUE  :TEAM NAME : PHONE  "},
      {state::TEAMS, nullptr, 8, "IDNO:LEAGUE:TEAM NAME :  SPONSER NAME                :COLOR "},
      {state::LEAGUE, nullptr, 29, "GP:NAME  : AGES:#TEAMS"},
      {state::SPONSORS, nullptr, 23, "SPONSOR'S NAME"},
  };
  // One record in each file keeps every browser to a single line, which the frame check on row 6
  // depends on.
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) data.add(f).set(0, "AB");
  open(state::LEAGUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // One state serves all the files, so each round switches it to the next file before the job
    // starts; open() above has made only LEAGUE current.
    s.file = c.file;
    s.channel = c.file + 1;
    db::SELECTFILE(s);
    to_browser(c.order);
    term.then([&] {
      // The two extra characters are the brackets around the heading. The frame's left side is one
      // column before them, and row 6 already holds its lower corner.
      EXPECT_EQ(session.text(4, c.left, static_cast<int>(c.title.size()) + 2), "[" + c.title + "]");
      EXPECT_EQ(console::SCREENCHAR(4, c.left - 1), 201);
      EXPECT_EQ(console::SCREENCHAR(5, c.left - 1), 186);
      EXPECT_EQ(console::SCREENCHAR(6, c.left - 1), 200);  // one entry: a one-line page
    });
    term.key(keys::kEsc);
    EXPECT_EQ(run(), Ending::BackToMenu);
  }
}

}  // namespace
