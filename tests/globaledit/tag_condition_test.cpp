// Tagging by condition in the tag browser: the condition window's checks, and which
// records each condition tags over a small player file.

#include "globaledit/condition_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "selection/tagwrec.h"
#include "support/fixtures.h"
#include "support/run_job.h"
#include "support/session.h"

namespace {

namespace keys = console::keys;
using testing_support::Ending;
using testing_support::Record;

constexpr int kClearField = 25;  // Ctrl-Y: blanks from the cursor to the end of the field
constexpr int kMessageRow = 23;  // the message box's line
constexpr int kStatusRow = 9;    // the browser's status line below four entries

class TagByCondition : public ::testing::Test {
 protected:
  // Records 2..5, listed in this order (index order 1: status, then name). BAKER's stored
  // OWES is stale: the screens show DUES - PAID, 30.10.
  void SetUp() override {
    data.add(state::PLAYER)
        .set("NAME", "ADAMS, TOM")
        .set("LEAGUE", "MINORS")
        .set("BB", 3)
        .set("BAVG", 0.25)
        .set("DUES", 45.0)
        .set("PAID", 45.0)
        .set("D.O.B", "03/15/86");
    data.add(state::PLAYER)
        .set("NAME", "BAKER, AL")
        .set("LEAGUE", "MAJORS")
        .set("BAVG", 0.3)
        .set("DUES", 40.2)
        .set("PAID", 10.1)
        .set("D.O.B", "07/04/84");
    data.add(state::PLAYER)
        .set("NAME", "CLARK, ED")
        .set("LEAGUE", "MINORS")
        .set("BB", 7)
        .set("BAVG", 0.333)
        .set("DUES", 45.5);
    data.add(state::PLAYER)
        .set("NAME", "DIAZ, LUZ")
        .set("LEAGUE", "Minors")
        .set("BB", 3)
        .set("BAVG", 0.2)
        .set("D.O.B", "12/31/85");
    data.write();
    testing_support::open_data_set(s, dir.path());
    testing_support::make_current(s, state::PLAYER);
  }

  // The browser as the global edit opens it, until F9 or Esc.
  selection::TagResult browse() {
    selection::TagRequest rq;
    rq.index = s.index_buffer;
    rq.count = s.cur_nt;
    rq.entry_length = s.cur_entry_length;
    rq.name_column = 3;
    rq.top_row = 5;
    rq.bottom_row = s.cur_nt + 4;
    rq.left_col = (80 - s.cur_entry_length - 2) / 2;
    rq.title = "S:  LAST, FIRST - PLAYER   :LEAGUE  :TEAM NAME :AG";
    rq.tag_by_condition = [&](const std::vector<int>& records) {
      return globaledit::tag_by_condition(s, records);
    };
    selection::TagResult result;
    ending = testing_support::run_job([&] { result = selection::TAGWREC(s, rq); });
    return result;
  }

  // F3, then the field number, the comparison and the value, each with Enter.
  void condition(const std::string& field, const std::string& comparison,
                 const std::string& value) {
    term.ext(keys::kF3).type(field).key(keys::kEnter);
    term.key(kClearField).type(comparison).key(keys::kEnter);
    term.type(value).key(keys::kEnter);
  }

  // Whether the screen's row holds the text.
  bool row_has(int row, const std::string& text) {
    return session.row(row).find(text) != std::string::npos;
  }

  testing_support::TempDir dir;
  testing_support::DataSet data{dir.path()};
  state::SharedState s;
  testing_support::ScriptedSession session;
  console::ScriptedTerminal& term = session.term();
  Ending ending = Ending::Returned;
};

TEST_F(TagByCondition, EachComparisonOnEachFieldTypeTagsTheRecordsThatMeetIt) {
  struct Case {
    const char* field;
    const char* comparison;
    const char* value;
    std::vector<int> tagged;  // record numbers, in list order
  };
  const Case cases[] = {
      {"21", "=", "MINORS", {2, 4}},  // "Minors" differs in case
      {"21", "<>", "MINORS", {3, 5}},
      {"21", "contains", "inor", {2, 4, 5}},
      {"21", "CONTAINS", "", {2, 3, 4, 5}},
      {"0", "<", "BAKER, AL", {2}},
      {"0", "<=", "BAKER, AL", {2, 3}},
      {"0", ">", "BAKER, AL", {4, 5}},
      {"0", ">=", "DIAZ, LUZ", {5}},
      {"23", "=", "3", {2, 5}},
      {"23", ">", "3", {4}},
      {"23", "<=", "0", {3}},
      {"68", "=", "45.5", {4}},
      {"68", ">=", "45", {2, 4}},
      {"69", "=", "30.1", {3}},  // computed as the screens show it
      {"69", ">", "0", {3, 4}},
      {"38", ">=", ".3", {3, 4}},
      {"38", "<", ".25", {5}},
      {"5", "<", "1/1/86", {3, 5}},  // no date is neither before nor after a date
      {"5", ">", "12/31/85", {2}},
      {"5", "=", "", {4}},
      {"5", "<>", "", {2, 3, 5}},
      {"5", ">=", "", {}},
      {"21", "=", "SENIOR", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.comparison + " " + c.value);
    const int count = static_cast<int>(c.tagged.size());
    const std::string message = " " + std::to_string(count) +
                                (count == 1 ? " MORE RECORD TAGGED - "
                                            : " MORE RECORDS TAGGED - ") +
                                std::to_string(count) + (count == 1 ? " MEETS" : " MEET");
    condition(c.field, c.comparison, c.value);
    term.then([&] {
      EXPECT_TRUE(row_has(kMessageRow, message)) << session.row(kMessageRow);
      EXPECT_TRUE(row_has(kStatusRow, "Marked=    " + std::to_string(count)))
          << session.row(kStatusRow);
    });
    term.key(keys::kEnter).ext(keys::kF9);
    const selection::TagResult result = browse();
    EXPECT_EQ(ending, Ending::Returned);
    EXPECT_EQ(result.records, c.tagged);
    EXPECT_EQ(result.count, count);
    EXPECT_TRUE(term.drained());
  }
}

TEST_F(TagByCondition, AddsToTheTagsAlreadySetAndCountsOnlyTheNewOnes) {
  term.key(keys::kEnter);  // ADAMS by hand
  condition("21", "=", "MINORS");
  term.then([&] {
    EXPECT_TRUE(row_has(kMessageRow, " 1 MORE RECORD TAGGED - 2 MEET THE CONDITION "))
        << session.row(kMessageRow);
  });
  term.key(keys::kEnter).then([&] {
    EXPECT_TRUE(row_has(kStatusRow, "Marked=    2")) << session.row(kStatusRow);
  });
  condition("0", ">=", "DIAZ");
  term.key(keys::kEnter).ext(keys::kF9);
  const selection::TagResult result = browse();
  EXPECT_EQ(result.records, (std::vector<int>{2, 4, 5}));
}

// Values the field cannot hold, a comparison that is none or does not fit the field and
// a field number out of range are refused in a message box and asked again; F2 shows the
// field list; Esc gives the condition up and leaves the tags as they were.
TEST_F(TagByCondition, WhatTheFieldCannotHoldIsRefusedAndAskedAgain) {
  term.ext(keys::kF3).then([&] { EXPECT_TRUE(row_has(10, "Which FIELD to TEST")); });
  term.ext(keys::kF2).then(
      [&] { EXPECT_TRUE(row_has(2, "[ FIELDS OF PLAYER ]")) << session.row(2); });
  term.key(keys::kEsc).type("71").key(keys::kEnter).then([&] {
    EXPECT_TRUE(row_has(kMessageRow, "CAN ONLY TEST 0 TO 70")) << session.row(kMessageRow);
  });
  term.key(keys::kEnter).key(kClearField).type("36").key(keys::kEnter).then([&] {
    EXPECT_TRUE(row_has(11, "the `AB: ' Field")) << session.row(11);
  });
  term.key(kClearField).type("=>").key(keys::kEnter).then([&] {
    EXPECT_TRUE(row_has(kMessageRow, " TYPE =, <>, <, >, <=, >= OR CONTAINS "));
  });
  term.key(keys::kEnter).key(kClearField).type("CONTAINS").key(keys::kEnter).then([&] {
    EXPECT_TRUE(row_has(kMessageRow, " CONTAINS IS FOR TEXT FIELDS ONLY "));
  });
  term.key(keys::kEnter).key(kClearField).type("=").key(keys::kEnter);
  term.type("1E5").key(keys::kEnter).then([&] {
    EXPECT_TRUE(row_has(kMessageRow, " TOO BIG! ")) << session.row(kMessageRow);
  });
  term.key(keys::kEnter).key(kClearField).type("0").key(keys::kEnter);
  term.key(keys::kEnter);  // the count's message
  // A date field: a day the calendar lacks is refused; Esc then gives the condition up.
  term.ext(keys::kF3).type("5").key(keys::kEnter).key(keys::kEnter);
  term.type("2/30/95").key(keys::kEnter).then([&] {
    EXPECT_TRUE(row_has(kMessageRow, " NOT A DATE - TYPE MM/DD/YY ")) << session.row(kMessageRow);
  });
  term.key(keys::kEnter).key(keys::kEsc).then([&] {
    EXPECT_FALSE(row_has(10, "Which FIELD")) << "the browser's screen is back";
    EXPECT_TRUE(row_has(kStatusRow, "Marked=    4")) << session.row(kStatusRow);
  });
  term.ext(keys::kF9);
  const selection::TagResult result = browse();
  EXPECT_EQ(result.records, (std::vector<int>{2, 3, 4, 5}));  // AB = 0
  EXPECT_TRUE(term.drained());
}

// Without a tagger (browsers of other callers) F3 is a key that means nothing.
TEST_F(TagByCondition, F3RingsTheBellWhereTheCallerOffersNoConditions) {
  selection::TagRequest rq;
  rq.index = s.index_buffer;
  rq.count = s.cur_nt;
  rq.entry_length = s.cur_entry_length;
  rq.bottom_row = s.cur_nt + 4;
  const int bells = term.bells();
  term.then([&] { EXPECT_EQ(session.text(24, 74, 7), "       "); });
  term.ext(keys::kF3).ext(keys::kF9);
  selection::TagResult result;
  EXPECT_EQ(testing_support::run_job([&] { result = selection::TAGWREC(s, rq); }),
            Ending::Returned);
  EXPECT_EQ(term.bells(), bells + 1);
  EXPECT_EQ(result.count, 0);
}

}  // namespace
