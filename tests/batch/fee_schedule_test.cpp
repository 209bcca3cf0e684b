// The registration fee schedule: entering and confirming the schedule, the fees set,
// OWES recalculated, the counts, and Esc at every step.

#include "batch/fee_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "db/specs.h"
#include "harness.h"

namespace {

using batch_test::Ended;
using batch_test::JobHarness;
using batch_test::kCtrlY;
using batch_test::kEnter;
using batch_test::kEsc;
using batch_test::trimmed;

constexpr int kHome = 71;
constexpr int kRecordLength = 421;
constexpr int kDuesOffset = 375;  // DUES and OWES, 16 bytes

struct Group {
  const char* start;
  const char* end;
  const char* fee;
};

// Types a group's three fields; an empty text keeps the field's initial text.
void type_group(console::ScriptedTerminal& term, const Group& g) {
  term.type(g.start).key(kEnter).type(g.end).key(kEnter);
  // Ctrl-Y blanks the prefilled "  0.00"; Home then goes to the field's first column.
  if (*g.fee != '\0') term.key(kCtrlY).ext(kHome).type(g.fee);
  term.key(kEnter);
}

struct Player {
  const char* name;
  const char* age;
  double dues;
  double paid;
  std::optional<double> new_dues;  // none: the record stays as it was
};

void add_player(JobHarness& h, const Player& p) {
  h.data.add(state::PLAYER)
      .set("NAME", p.name)
      .set(db::field::kPlayerLgAge, p.age)
      .set("DUES", p.dues)
      .set("PAID", p.paid)
      .set("OWES", p.dues - p.paid);
}

// Each player's record after the run: the new DUES and OWES = DUES - PAID, or the old bytes.
void expect_records(const JobHarness& h, const std::vector<Player>& players,
                    const std::string& before) {
  const std::string after = h.player_bytes();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < players.size(); ++i) {
    const int r = static_cast<int>(i) + 2;
    SCOPED_TRACE(players[i].name);
    const std::size_t at = static_cast<std::size_t>(r - 1) * kRecordLength;
    const std::string old_record = before.substr(at, kRecordLength);
    const std::string new_record = after.substr(at, kRecordLength);
    if (!players[i].new_dues) {
      EXPECT_EQ(new_record, old_record);
      continue;
    }
    auto rec = h.record(r);
    EXPECT_DOUBLE_EQ(rec.number(db::field::kPlayerDues), *players[i].new_dues);
    EXPECT_DOUBLE_EQ(rec.number(db::field::kPlayerPaid), players[i].paid);
    EXPECT_DOUBLE_EQ(rec.number(db::field::kPlayerOwes), *players[i].new_dues - players[i].paid);
    EXPECT_EQ(new_record.substr(0, kDuesOffset), old_record.substr(0, kDuesOffset));
    EXPECT_EQ(new_record.substr(kDuesOffset + 16), old_record.substr(kDuesOffset + 16));
  }
}

std::string name25(const char* name) {
  return std::string(name).append(25 - std::string(name).size(), ' ');
}

TEST(FeeSchedule, SetsTheFeesOfEachGroupAndCountsTheRest) {
  JobHarness h;
  const std::vector<Player> players = {
      {"ADAMS, TOM", "10", 20.0, 5.0, 45.0},
      {"BAKER, SUE", "07", 20.0, 10.0, 35.0},
      {"CRUZ, ANN", "15", 20.0, 0.0, std::nullopt},
      {"DOE, JIM", "", 20.0, 3.0, 0.0},  // age 0 falls in group 3, left at 0 to 0
  };
  for (const Player& p : players) add_player(h, p);
  h.data.add(state::PLAYER).set("NAME", "GONE, AL").set(db::field::kPlayerLgAge, "10").deleted();
  h.data.add(state::PLAYER).set(db::field::kPlayerLgAge, "10");  // never filled
  h.open();
  std::string before = h.player_bytes();

  auto& term = h.term();
  term.then([&] {
    EXPECT_EQ(trimmed(h.row(5)), "      You may enter up to 3 different Registration fees");
    EXPECT_EQ(trimmed(h.row(9)), " The amount PAID will not be changed!");
    EXPECT_EQ(h.text(11, 1, 30), "GROUP 1   ENTER STARTING AGE: ");
    EXPECT_EQ(h.text(11, 31, 2), "00");
    EXPECT_EQ(h.attr(11, 32), h.st.attr.reverse);
  });
  type_group(term, {"05", "08", "35.00"});
  term.then([&] {
    EXPECT_EQ(h.text(11, 35, 14), "ENDING AGE: 08");
    EXPECT_EQ(h.text(11, 52, 15), "NEW FEE: 35.00 ");
    EXPECT_EQ(h.text(12, 1, 30), "GROUP 2   ENTER STARTING AGE: ");
  });
  type_group(term, {"09", "12", "45.00"});
  type_group(term, {"", "", ""});
  term.then([&] {
    EXPECT_EQ(trimmed(h.row(5)), "***** NEW REGISTRATION FEE SCHEDULE ******");
    EXPECT_EQ(trimmed(h.row(7)),
              "AGE GROUP 1   STARTING AGE:   5    ENDING AGE:   8    NEW FEE: $  35.00");
    EXPECT_EQ(trimmed(h.row(8)),
              "AGE GROUP 2   STARTING AGE:   9    ENDING AGE:   12   NEW FEE: $  45.00");
    EXPECT_EQ(trimmed(h.row(9)),
              "AGE GROUP 3   STARTING AGE:   0    ENDING AGE:   0    NEW FEE: $   0.00");
  });
  term.key(' ');
  term.then([&] {
    EXPECT_EQ(trimmed(h.row(5)), "Processing PLAYER REGISTRATION FEES");
    // The last changed record, over the longer line of the one before.
    EXPECT_EQ(trimmed(h.row(7)), " RECORD  5 = " + name25("DOE, JIM") + "   AGE:     FEE: 0");
    EXPECT_EQ(trimmed(h.row(11)), " CHANGED 3  RECORDS - NO CHANGE ON 1  RECORDS");
  });
  term.key(kEsc);
  EXPECT_EQ(h.run(batch::change_fees), Ended::Menu);
  expect_records(h, players, before);
  // Deleted and never-filled records are not touched.
  EXPECT_EQ(h.player_bytes().substr(6 * kRecordLength), before.substr(6 * kRecordLength));
}

TEST(FeeSchedule, FirstMatchingGroupWinsAndTheMarkerFeeChangesNothing) {
  const struct {
    const char* what;
    std::vector<Group> groups;
    std::vector<Player> players;
    const char* counts;
  } cases[] = {
      {"overlapping groups, start above end",
       {{"05", "10", "30"}, {"08", "12", "50"}, {"14", "13", "99"}},
       {{"A", "09", 10.0, 1.0, 30.0},
        {"B", "11", 10.0, 2.0, 50.0},
        {"C", "14", 10.0, 0.0, std::nullopt},
        {"D", "13", 10.0, 0.0, std::nullopt}},
       " CHANGED 2  RECORDS - NO CHANGE ON 2  RECORDS"},
      {"a fee of -10 and a fee of 0.00",
       {{"05", "08", "-10"}, {"09", "12", "0.00"}, {"20", "20", "1"}},
       {{"A", "07", 40.0, 0.0, std::nullopt},
        {"B", "10", 40.0, 15.0, 0.0},
        {"C", "00", 40.0, 0.0, std::nullopt}},
       " CHANGED 1  RECORDS - NO CHANGE ON 2  RECORDS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JobHarness h;
    for (const Player& p : c.players) add_player(h, p);
    h.open();
    const std::string before = h.player_bytes();
    for (const Group& g : c.groups) type_group(h.term(), g);
    h.term().key(' ').then([&] { EXPECT_EQ(trimmed(h.row(11)), c.counts); }).key(' ');
    EXPECT_EQ(h.run(batch::change_fees), Ended::Returned);
    expect_records(h, c.players, before);
  }
}

// A fee the confirmation screen cannot show is refused as an age outside the whole
// numbers is: the overflow run-time error, before anything is written. The largest
// fees it can show stay on their row.
TEST(FeeSchedule, AFeeOutOfRangeIsAnOverflowAndTheConfirmationNeverWraps) {
  const struct {
    const char* fee;
    const char* shown;  // the confirmation's fee, or nullptr for a refused one
  } cases[] = {{"1E999", nullptr}, {"1E20", nullptr},      {"10000", nullptr},
               {"-1000", nullptr}, {"9999.9", "$9999.90"}, {"-999.9", "$-999.90"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fee);
    JobHarness h;
    add_player(h, {"A", "05", 10.0, 1.0, std::nullopt});
    h.open();
    const std::string before = h.player_bytes();
    type_group(h.term(), {"05", "08", c.fee});
    if (c.shown != nullptr) {
      type_group(h.term(), {"", "", ""});
      type_group(h.term(), {"", "", ""});
      h.term()
          .then([&] {
            EXPECT_EQ(trimmed(h.row(7)).substr(52), std::string("  NEW FEE: ") + c.shown);
            EXPECT_EQ(h.row(8).substr(0, 11), "AGE GROUP 2");
          })
          .key(kEsc);
    }
    int error = 0;
    try {
      h.run(batch::change_fees);
    } catch (const base::RuntimeError& e) {
      error = e.number;
    }
    EXPECT_EQ(error, c.shown == nullptr ? 6 : 0);
    EXPECT_EQ(h.player_bytes(), before);
  }
}

TEST(FeeSchedule, EscInAnyFieldOrAtTheConfirmationOrInThePassWritesNothing) {
  // Esc in field k of the nine schedule fields, at the confirmation (9), in the pass (10).
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE(k);
    JobHarness h;
    add_player(h, {"A", "00", 10.0, 1.0, std::nullopt});
    h.open();
    const std::string before = h.player_bytes();
    for (int field = 0; field < std::min(k, 9); ++field) h.term().key(kEnter);
    if (k == 10) h.term().key(' ');
    h.term().key(kEsc);
    EXPECT_EQ(h.run(batch::change_fees), Ended::Menu);
    EXPECT_EQ(h.player_bytes(), before);
    EXPECT_EQ(h.row(11).find("CHANGED"), std::string::npos);
  }
}

}  // namespace
