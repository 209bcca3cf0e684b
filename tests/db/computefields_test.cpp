/*
 * Runs COMPUTEFIELDS on record images filled by hand, with no data set on disk, and compares the
 * derived fields and the error numbers. A file's spec has to be in place first, since it holds the
 * rules that name the target, the operands and the operation; two tests put a rule of their own
 * there.
 */
#include "db/computefields.h"
#include "base/control.h"
#include "db/specs.h"
#include "db_fixture.h"

namespace {

using db_test::runtime_error_of;
using namespace db::field;

TEST(Computefields, TeamGamesAndPct) {
  struct Case {
    int won, lost, tied;
    double games, pct;
  };
  // Ties count as games: 2 won, 1 lost and 1 tied give 4 games and 2 / 4 = 0.5. With no games PCT
  // is 0. Taken from the stale 99, 3 wins would give about 0.03 and not 0.75.
  for (Case c : {Case{3, 1, 0, 4, 0.75}, Case{0, 0, 0, 0, 0}, Case{2, 1, 1, 4, 0.5}}) {
    state::SharedState s;
    s.specs[state::TEAMS] = db::make_spec(state::TEAMS, 0);
    auto& team = s.image[state::TEAMS];
    team[kTeamWon].integer = c.won;
    team[kTeamLost].integer = c.lost;
    team[kTeamTied].integer = c.tied;
    team[kTeamGames].real = 99;  // stale: PCT must use the new GAMES
    db::COMPUTEFIELDS(s, state::TEAMS);
    EXPECT_EQ(team[kTeamGames].real, c.games) << c.won << c.lost << c.tied;
    EXPECT_EQ(team[kTeamPct].real, c.pct) << c.won << c.lost << c.tied;
  }
}

TEST(Computefields, PlayerOwes) {
  state::SharedState s;
  s.specs[state::PLAYER] = db::make_spec(state::PLAYER, 0);
  s.image[state::PLAYER][kPlayerDues].real = 45.0;
  s.image[state::PLAYER][kPlayerPaid].real = 50.0;
  db::COMPUTEFIELDS(s, state::PLAYER);
  // An overpayment is kept as a negative amount, 45 - 50 = -5, and not raised to 0.
  EXPECT_EQ(s.image[state::PLAYER][kPlayerOwes].real, -5.0);
}

TEST(Computefields, EveryOperationCode) {
  struct Case {
    int op;
    double a, b, result;
  };
  // Codes 1 to 4 add, subtract, multiply and divide; 5 subtracts the other way round, 2 - 6 = -4;
  // 6 is a percentage, 100 * 1 / 4 = 25. A zero divisor gives 0 for both 4 and 6.
  for (Case c : {Case{1, 6, 2, 8}, Case{2, 6, 2, 4}, Case{3, 6, 2, 12}, Case{4, 6, 2, 3},
                 Case{4, 6, 0, 0}, Case{5, 6, 2, -4}, Case{6, 1, 4, 25}, Case{6, 1, 0, 0}}) {
    state::SharedState s;
    state::FileSpec& spec = s.specs[state::SPONSORS];
    spec = db::make_spec(state::SPONSORS, 0);
    // Rules are numbered from 1, so with a count of 1 the rule that applies is rules[1].
    spec.rule_count = 1;
    spec.rules[1] = {18, 14, c.op, 17};  // GRAND TOTAL from AMOUNT and SIGN AMOUNT
    s.image[state::SPONSORS][14].real = c.a;
    s.image[state::SPONSORS][17].real = c.b;
    db::COMPUTEFIELDS(s, state::SPONSORS);
    EXPECT_EQ(s.image[state::SPONSORS][18].real, c.result) << c.op;
  }
}

TEST(Computefields, UnknownOperationAndFieldsAreErrors) {
  state::SharedState s;
  state::FileSpec& spec = s.specs[state::SPONSORS];
  spec = db::make_spec(state::SPONSORS, 0);
  spec.rule_count = 1;
  spec.rules[1] = {18, 14, 8, 17};
  EXPECT_EQ(runtime_error_of([&] { db::COMPUTEFIELDS(s, state::SPONSORS); }), 39);
  spec.rules[1] = {18, 14, 7, 90};
  EXPECT_EQ(runtime_error_of([&] { db::COMPUTEFIELDS(s, state::SPONSORS); }), 9);
  EXPECT_EQ(runtime_error_of([&] { db::COMPUTEFIELDS(s, 6); }), 39);
}

TEST(Computefields, FilesWithoutRulesAreUntouched) {
  state::SharedState s;
  s.specs[state::ADULTS] = db::make_spec(state::ADULTS, 0);
  s.image[state::ADULTS][12].real = 3.5;
  db::COMPUTEFIELDS(s, state::ADULTS);
  EXPECT_EQ(s.image[state::ADULTS][12].real, 3.5);
}

}  // namespace
