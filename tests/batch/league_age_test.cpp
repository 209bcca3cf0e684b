// League age recalculation: the age rule, the job's screens, the records it rewrites
// and the reindex that follows.

#include "batch/league_age.h"

#include <gtest/gtest.h>

#include "db/specs.h"
#include "harness.h"

namespace {

using batch::AgeOutcome;
using batch_test::Ended;
using batch_test::JobHarness;
using batch_test::kEsc;
using testing_support::stored_date;

constexpr int kDob = db::field::kPlayerDob;
constexpr int kLgAge = db::field::kPlayerLgAge;

// Runs the rule on the state alone, with no files or screen: the birth date, old age and cut-off
// go in, and the outcome and the age left in the image come out. For 03/15/85 against 03/14/95 the
// years differ by 10, but the birthday is a day away, so the age is 9, stored as "09".
TEST(AgeRule, WholeYearsOnTheCutoffDateAcrossCenturies) {
  const struct {
    const char* birth;
    const char* cutoff;
    const char* old_age;
    AgeOutcome outcome;
    // The age field after the call, two characters wide; for the outcomes other than Set it must
    // equal old_age.
    const char* age;
  } cases[] = {
      {"03/15/85", "03/15/95", "  ", AgeOutcome::Set, "10"},  // birthday on the cut-off
      {"03/15/85", "03/14/95", "  ", AgeOutcome::Set, "09"},
      {"03/15/85", "02/28/95", "  ", AgeOutcome::Set, "09"},
      {"03/15/85", "04/01/95", "  ", AgeOutcome::Set, "10"},
      {"03/15/95", "03/15/95", "  ", AgeOutcome::Set, "00"},
      {"", "03/15/95", "7 ", AgeOutcome::NoBirthDate, "7 "},
      // A year difference of 0 or more is the age, however large.
      {"01/01/40", "07/31/96", "05", AgeOutcome::Set, "56"},
      {"08/01/46", "07/31/96", "05", AgeOutcome::Set, "49"},
      {"01/01/00", "01/01/99", "05", AgeOutcome::Set, "99"},
      // The cut-off year's digits far below the birth year's: the next century.
      {"03/15/95", "07/31/05", "  ", AgeOutcome::Set, "10"},
      {"08/01/95", "07/31/05", "  ", AgeOutcome::Set, "09"},
      {"12/31/99", "01/01/00", "  ", AgeOutcome::Set, "00"},
      {"03/15/60", "03/15/09", "  ", AgeOutcome::Set, "49"},
      {"03/16/59", "03/15/08", "  ", AgeOutcome::Set, "48"},
      // Born after the cut-off date: no league age, the old one stays.
      {"06/01/95", "03/15/95", "05", AgeOutcome::BornAfterCutoff, "05"},
      {"03/16/95", "03/15/95", "05", AgeOutcome::BornAfterCutoff, "05"},
      // ... also when the cut-off year is up to 50 below the birth year.
      {"05/01/89", "05/01/88", "05", AgeOutcome::BornAfterCutoff, "05"},
      {"03/15/59", "03/15/09", "05", AgeOutcome::BornAfterCutoff, "05"},
  };
  state::SharedState st;
  st.specs[state::PLAYER] = db::make_spec(state::PLAYER, 0);
  // All cases share one state, so each must set all three inputs or it would see the age left by
  // the case before.
  for (const auto& c : cases) {
    st.image[state::PLAYER][kDob].raw = stored_date(c.birth);
    st.image[state::PLAYER][kLgAge].raw = c.old_age;
    st.age_cutoff = stored_date(c.cutoff);
    EXPECT_EQ(batch::apply_age_rule(st), c.outcome) << c.birth << " " << c.cutoff;
    EXPECT_EQ(st.image[state::PLAYER][kLgAge].raw, c.age) << c.birth << " " << c.cutoff;
  }
}

// GoogleTest builds a new fixture for each test, so every job runs on its own data set. The first
// player added becomes record 2, as record 1 is not a player.
class LeagueAgeJob : public ::testing::Test {
 protected:
  // Records 2..8: changed, no D.O.B, deleted, never filled, "7 ", unchanged, born late.
  // A cut-off given as stored bytes replaces the typed one.
  void add_players(const char* cutoff = "03/15/95", std::string_view stored_cutoff = {}) {
    h.data.charter().set(db::field::kCharterAgeCutoff, cutoff);
    // Must come after the typed cut-off is set, since both write the same charter field and the
    // last one stays.
    if (!stored_cutoff.empty()) h.data.charter().raw(db::field::kCharterAgeCutoff, stored_cutoff);
    h.data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set(kDob, "03/15/85").set(kLgAge, "09");
    h.data.add(state::PLAYER).set("NAME", "BAKER, SUE").set(kLgAge, "11");
    h.data.add(state::PLAYER).set("NAME", "GONE, AL").set(kDob, "03/15/85").deleted();
    // Without a NAME the record counts as never filled, so its wrong age of 04 must survive the
    // pass.
    h.data.add(state::PLAYER).set(kDob, "03/15/85").set(kLgAge, "04");
    // Seven years old on 03/15/95, so the number is right but its text is not: "7 " becomes "07"
    // and counts as a change.
    h.data.add(state::PLAYER).set("NAME", "CRUZ, ANN").set(kDob, "01/10/88").set(kLgAge, "7");
    h.data.add(state::PLAYER).set("NAME", "DOE, JIM").set(kDob, "03/15/85").set(kLgAge, "10");
    h.data.add(state::PLAYER).set("NAME", "EARLY, MAY").set(kDob, "06/01/95").set(kLgAge, "05");
    // Writes the files before opening them, so records have to be added before this call.
    h.open();
  }

  JobHarness h;
};

// Follows a complete run: both prompts answered, the pass over the records, the two counts and the
// reindex, then the files are compared with what the pass should have left.
TEST_F(LeagueAgeJob, RewritesChangedAgesCountsThemAndReindexes) {
  add_players();
  const std::string before = h.player_bytes();
  h.term()
      .then([&] {
        EXPECT_EQ(batch_test::trimmed(h.row(6)),
                  "  This function will RECALCULATE a player's LEAGUE AGE based");
        EXPECT_EQ(batch_test::trimmed(h.row(7)),
                  "  on the Cut-Off-Date stored in the CHARTER file.");
      })
      .key(' ')
      .then([&] {
        EXPECT_EQ(batch_test::trimmed(h.row(5)), "Processing PLAYER LEAGUE AGE RECALCULATION");
        // The last record number shown is NX - 1; the name line is the last changed one.
        EXPECT_EQ(h.text(7, 1, 2), " 8");
        // The name is padded to 25 characters and the age text takes 24, which makes 49. The old
        // age prints as its two stored characters, "7 ", hence the two blanks before NEW.
        EXPECT_EQ(h.text(7, 8, 49),
                  std::string("CRUZ, ANN").append(16, ' ') + " OLD AGE: 7  NEW AGE: 07");
        EXPECT_EQ(h.attr(7, 8), h.st.attr.reverse);
        // The changed records are 2 and 6. Only record 8 counts as born too late; the one without
        // a birth date and the one already at 10 appear in neither count.
        EXPECT_EQ(h.row(10), std::string(4, ' ') + " CHANGED 2  RECORDS " + std::string(56, ' '));
        EXPECT_EQ(batch_test::trimmed(h.row(11)),
                  " NOT CHANGED 1  RECORDS: BORN AFTER THE CUT-OFF-DATE");
      })
      .key(' ');
  EXPECT_EQ(h.run(batch::recalc_league_ages), Ended::Menu);

  EXPECT_EQ(h.record(2).raw(kLgAge), "10");
  EXPECT_EQ(h.record(6).raw(kLgAge), "07");
  // Only the league age of the changed records differs; everything else is as it was.
  std::string expected = before;
  const int length = 421;
  // Record r starts at byte (r - 1) * 421 and the age lies 86 bytes into it, so record 2's age is
  // at 507 and record 6's at 2191.
  expected.replace(1 * length + 86, 2, "10");
  expected.replace(5 * length + 86, 2, "07");
  EXPECT_EQ(h.player_bytes(), expected);

  // The reindex ran: the player index holds the new ages in its keys.
  EXPECT_EQ(h.text(10, 5, 17), "Reindexing PLAYER");
  // Five of the seven added records are expected: the deleted one and the one without a name have
  // no entry.
  auto index = testing_support::read_index(h.dir.path(), state::PLAYER, 5);
  ASSERT_EQ(index.size(), 5u);
  // Without this flag the loop would pass even if the index held no entry for record 2.
  bool found = false;
  for (const auto& entry : index) {
    if (entry.record == 2) {
      found = true;
      EXPECT_EQ(entry.key.substr(48, 2), "10");
    }
  }
  EXPECT_TRUE(found);
}

// With no player records the pass shows no record number and counts 0, yet the job still goes on
// to the reindex.
TEST_F(LeagueAgeJob, AnEmptyFileCountsNothingAndStillReindexes) {
  h.data.charter().set(db::field::kCharterAgeCutoff, "03/15/95");
  h.open();
  h.term()
      .key(' ')
      .then([&] {
        EXPECT_EQ(h.text(7, 1, 2), "  ");
        EXPECT_EQ(h.text(10, 5, 20), " CHANGED 0  RECORDS ");
      })
      .key(' ');
  EXPECT_EQ(h.run(batch::recalc_league_ages), Ended::Menu);
  EXPECT_EQ(h.text(10, 5, 17), "Reindexing PLAYER");
}

TEST_F(LeagueAgeJob, EscAtTheFirstPromptChangesNothing) {
  add_players();
  const std::string before = h.player_bytes();
  h.term().key(kEsc);
  EXPECT_EQ(h.run(batch::recalc_league_ages), Ended::Menu);
  EXPECT_EQ(h.player_bytes(), before);
}

TEST_F(LeagueAgeJob, EscDuringThePassStopsWithoutCountOrReindex) {
  add_players();
  const std::string before = h.player_bytes();
  h.term().key(' ').key(kEsc);
  EXPECT_EQ(h.run(batch::recalc_league_ages), Ended::Menu);
  EXPECT_EQ(h.player_bytes(), before);
  // The hint left on the screen shows that the job had reached the pass when Esc ended it, not
  // just the first prompt.
  EXPECT_EQ(h.text(21, 21, 37), " Press `ESC' to STOP Current Process ");
  EXPECT_EQ(batch_test::trimmed(h.row(10)), "");
}

// Ages are written during the pass, so leaving afterwards does not take them back; only the index
// file stays byte for byte as it was.
TEST_F(LeagueAgeJob, EscAtTheLastPromptKeepsTheNewAgesWithoutReindex) {
  add_players();
  const std::string index_before = testing_support::read_file(h.dir.file("PLAYER.DBI"));
  h.term().key(' ').key(' ').key(kEsc);
  EXPECT_EQ(h.run(batch::recalc_league_ages), Ended::Menu);
  EXPECT_EQ(h.record(2).raw(kLgAge), "10");
  EXPECT_EQ(testing_support::read_file(h.dir.file("PLAYER.DBI")), index_before);
  EXPECT_NE(h.text(10, 5, 17), "Reindexing PLAYER");
}

TEST_F(LeagueAgeJob, ALeapDayCutoffIsADate) {
  add_players("02/29/96");
  h.term()
      .key(' ')
      .then([&] {
        EXPECT_EQ(batch_test::trimmed(h.row(5)), "Processing PLAYER LEAGUE AGE RECALCULATION");
      })
      .key(kEsc);
  EXPECT_EQ(h.run(batch::recalc_league_ages), Ended::Menu);
  // The years differ by 11, but 02/29 comes before the birthday on 03/15, so the age is 10.
  EXPECT_EQ(h.record(2).raw(kLgAge), "10");  // born 03/15/85
}

class LeagueAgeCutoff : public LeagueAgeJob, public ::testing::WithParamInterface<std::string> {};

// The bytes are year, month and day. The explicit length of 3 matters for the last value, whose
// zero day would otherwise end the string after two bytes.
INSTANTIATE_TEST_SUITE_P(NoDate, LeagueAgeCutoff,
                         ::testing::Values(std::string(3, '\0'), std::string("   "),
                                           std::string("\x5f\x0d\x01", 3),
                                           std::string("\x5f\x02\x1e", 3),    // 02/30/95
                                           std::string("\x5f\x04\x1f", 3),    // 04/31/95
                                           std::string("\x5f\x02\x1d", 3),    // 02/29/95
                                           std::string("\xc8\x07\x1f", 3),    // year byte 200
                                           std::string("\x5f\x07\x00", 3)));  // day 0

TEST_P(LeagueAgeCutoff, ACutoffThatIsNoDateIsReportedAndNothingChanges) {
  // The typed cut-off is empty here; the stored bytes of the parameter take its place.
  add_players("", GetParam());
  const std::string before = h.player_bytes();
  bool shown = false;
  h.term()
      .key(' ')
      .then([&] {
        // Searches the whole screen, so the test does not depend on the row the message is written
        // to.
        for (int r = 1; r <= 25; ++r) {
          if (h.row(r).find("There is no Cut-Off-Date in the CHARTER file") != std::string::npos) {
            shown = true;
          }
        }
      })
      .key(' ');
  EXPECT_EQ(h.run(batch::recalc_league_ages), Ended::Menu);
  // Checked after the run, because the flag is only set inside the scripted step.
  EXPECT_TRUE(shown);
  EXPECT_EQ(h.player_bytes(), before);
  EXPECT_EQ(h.row(5).find("Processing"), std::string::npos);
}

}  // namespace
