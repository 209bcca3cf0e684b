// The sort selection: the ADULTS and PLAYER index rebuilt and sorted in memory.

#include "selection/sort_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/index.h"
#include "support/fixtures.h"
#include "support/run_job.h"
#include "support/session.h"

namespace {

using testing_support::Ending;
using testing_support::run_job;

// Cuts as well as fills: the text comes out exactly n characters long, so columns joined from such
// pieces line up like the fixed-width fields of an index entry.
std::string pad(std::string text, std::size_t n) {
  text.resize(n, ' ');
  return text;
}

// The low byte comes first: 263 is 0x0107 and gives the bytes 7 and 1. The braces build the string
// from two characters, so a zero high byte still counts towards its length.
std::string record_number(int r) {
  return {static_cast<char>(r & 0xFF), static_cast<char>((r >> 8) & 0xFF)};
}

// Entries 1..count of the index buffer as texts.
std::vector<std::string> entries(const state::SharedState& s, int count) {
  std::vector<std::string> out;
  // The step from one entry to the next comes from the state, so a file must have been selected
  // before this is called.
  const auto length = static_cast<std::size_t>(s.cur_entry_length);
  for (int i = 0; i < count; ++i) {
    out.emplace_back(s.index_buffer.begin() + static_cast<long>(i * length),
                     s.index_buffer.begin() + static_cast<long>((i + 1) * length));
  }
  return out;
}

// The sign of plain char depends on the platform, and std::string compares its bytes as unsigned.
// The casts fix the order wanted here, in which bytes from 0x80 up come before all others.
bool signed_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<signed char>(x) < static_cast<signed char>(y);
  });
}

struct Player {
  const char* status;
  const char* name;
  const char* league;
  const char* team;
  const char* age;
};

class SortSelection : public ::testing::Test {
 protected:
  // The files are written before they are opened, and s.file is set before SELECTFILE, which gets
  // nothing but the state. Row i of the vector becomes record i + 2.
  void make_players(const std::vector<Player>& players) {
    testing_support::DataSet data(dir.path());
    for (const Player& p : players) {
      data.add(state::PLAYER)
          .set("STATUS", p.status)
          .set("NAME", p.name)
          .set("LEAGUE", p.league)
          .set("TEAM", p.team)
          .set("LG.AGE", p.age);
    }
    data.write();
    testing_support::open_data_set(s, dir.path());
    s.file = state::PLAYER;
    db::SELECTFILE(s);
  }

  // Declared first and therefore destroyed last: the folder outlives the state and the session
  // that work in it.
  testing_support::TempDir dir;
  state::SharedState s;
  testing_support::ScriptedSession session;
};

// The rows become records 2 to 5. ADAMS is first by name but in the later league, and BAKER
// differs from JONES in status, so sorting by name alone would give another result.
const std::vector<Player> kPlayers = {
    {" ", "SMITH, JOE", "MAJORS", "CUBS", "12"},
    {" ", "ADAMS, TOM", "MINORS", "ANGELS", "10"},
    {"I", "BAKER, AL", "MAJORS", "ANGELS", "11"},
    {" ", "JONES, ED", "MAJORS", "ANGELS", "12"},
};

TEST_F(SortSelection, TeamOrderRebuildsEveryEntryAndSortsByStatusLeagueTeamName) {
  make_players(kPlayers);
  // The index must start in another order than the one typed below, or the job would have nothing
  // to rebuild.
  ASSERT_EQ(s.cur_index_order, 1);
  session.term().type("3");
  ASSERT_EQ(run_job([&] { selection::select_sort_order(s); }), Ending::Returned);

  std::vector<std::string> expected;
  for (std::size_t i = 0; i < kPlayers.size(); ++i) {
    const Player& p = kPlayers[i];
    // The widths 1, 8, 10, 25 and 2 with four colons make 50 characters. The two record number
    // bytes follow, which is why the checks below cut at 50.
    expected.push_back(pad(p.status, 1) + ":" + pad(p.league, 8) + ":" + pad(p.team, 10) + ":" +
                       pad(p.name, 25) + ":" + pad(p.age, 2) +
                       record_number(static_cast<int>(i) + 2));
  }
  // Whole entries are compared, record number bytes included, so equal keys have a fixed order
  // too.
  std::sort(expected.begin(), expected.end(), signed_less);
  EXPECT_EQ(entries(s, 4), expected);
  // Blank status first, then league, team and name: JONES (MAJORS ANGELS), SMITH (MAJORS
  // CUBS), ADAMS (MINORS), then the inactive BAKER.
  EXPECT_EQ(expected[0].substr(50), record_number(5));
  EXPECT_EQ(expected[3].substr(50), record_number(4));
  EXPECT_EQ(s.cur_index_order, 3);
  // Status, league and team take 1 + 8 + 10 characters and three colons, 22 in all, so the name
  // starts in column 23, counted from 1.
  EXPECT_EQ(s.name_position, 23);
  EXPECT_EQ(session.text(5, 2, 18), std::string(18, ' '));
}

TEST_F(SortSelection, ChoosingTheOrderTheIndexHasLeavesTheBufferAlone) {
  make_players(kPlayers);
  // An unsorted buffer shows that nothing was sorted either.
  std::swap_ranges(s.index_buffer.begin(), s.index_buffer.begin() + 52,
                   s.index_buffer.begin() + 52);
  // Copied after the swap: an earlier copy would hold the sorted index, and the comparison would
  // then demand that the swap be undone.
  const auto before = s.index_buffer;
  session.term().type("1");
  ASSERT_EQ(run_job([&] { selection::select_sort_order(s); }), Ending::Returned);
  EXPECT_EQ(s.index_buffer, before);
  // Only the status and one colon stand before the name in this order.
  EXPECT_EQ(s.name_position, 3);
}

TEST_F(SortSelection, IdenticalKeysComeInTheOrderOfTheirRecordNumberBytes) {
  // Records 2 and 130 alike; record 130's low byte (130) is a negative signed byte.
  std::vector<Player> players(129, Player{" ", "ZED, FILLER", "MAJORS", "CUBS", "12"});
  // Rows 0 and 128 are records 2 and 130. Status and age are the same in every row, so the name
  // decides and ALIKE comes ahead of all the ZED rows.
  players[0] = players[128] = Player{" ", "ALIKE, SAM", "MAJORS", "CUBS", "12"};
  make_players(players);
  session.term().type("5");
  ASSERT_EQ(run_job([&] { selection::select_sort_order(s); }), Ending::Returned);
  const auto list = entries(s, 129);
  // As a signed byte 130 is -126, which is less than 2. An unsigned comparison would swap these
  // two entries.
  EXPECT_EQ(list[0].substr(50), record_number(130));
  EXPECT_EQ(list[1].substr(50), record_number(2));
  // The same rule holds among the ZED rows: records 128 and 129 must come before records 3 to 127.
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), signed_less));
}

TEST_F(SortSelection, AnEmptyFileOnlyTakesTheNewOrder) {
  make_players({});
  const auto before = s.index_buffer;
  session.term().type("4");
  ASSERT_EQ(run_job([&] { selection::select_sort_order(s); }), Ending::Returned);
  EXPECT_EQ(s.index_buffer, before);
  EXPECT_EQ(s.cur_index_order, 4);
  // 25 characters stand before the name: status, league, team and age (1 + 8 + 10 + 2) and four
  // colons. The name is thus the last column.
  EXPECT_EQ(s.name_position, 26);
}

TEST_F(SortSelection, EscLeavesForTheMenuWithTheIndexUnchanged) {
  make_players(kPlayers);
  const auto before = s.index_buffer;
  session.term().key(27);
  // Esc does not return to the caller like a choice does; the job ends by going back to the menu,
  // and run_job reports that.
  EXPECT_EQ(run_job([&] { selection::select_sort_order(s); }), Ending::BackToMenu);
  EXPECT_EQ(s.index_buffer, before);
  EXPECT_EQ(s.cur_index_order, 1);
}

TEST_F(SortSelection, TheListOffersTheOrdersUnderItsHeading) {
  make_players(kPlayers);
  // The checks sit in a callback that runs only if the job gets as far as reading the script.
  // Without this flag a job that never showed the list would pass.
  bool seen = false;
  session.term().then([&] {
    seen = true;
    EXPECT_NE(session.row(6).find("*******  SELECT RECORD SORT  *******"), std::string::npos);
    EXPECT_EQ(session.text(7, 10, 21), "1. NAME - TEAM - AGE ");
    EXPECT_EQ(session.text(11, 10, 21), "5. AGE  - NAME - TEAM");
  });
  session.term().key(27);
  run_job([&] { selection::select_sort_order(s); });
  EXPECT_TRUE(seen);
}

TEST_F(SortSelection, OtherFilesAreRefused) {
  make_players(kPlayers);
  // Changed only after make_players, which selects PLAYER itself and would overwrite it.
  s.file = state::TEAMS;
  bool seen = false;
  session.term().then([&] {
    seen = true;
    EXPECT_NE(session.row(23).find(" NOT AVAILABLE FOR THIS FILE. "), std::string::npos);
  });
  // The refusal waits for a key, so the script needs this Enter for the job to end.
  session.term().key(13);
  EXPECT_EQ(run_job([&] { selection::select_sort_order(s); }), Ending::BackToMenu);
  EXPECT_TRUE(seen);
}

TEST(SortEntries, AdultsPositionOrderMovesEveryColumn) {
  // Only the field lengths are filled in; the lambda lets the finished spec be const.
  const state::FileSpec spec = [] {
    state::FileSpec f;
    const int lengths[] = {25, 25, 20, 5, 1, 8, 8, 17, 8, 10, 10};
    for (int k = 0; k < 11; ++k) f.fields[static_cast<std::size_t>(k)].length = lengths[k];
    return f;
  }();
  const auto orders = selection::sort_definitions(state::ADULTS);
  ASSERT_EQ(orders.size(), 4u);
  // 1 + 25 + 10 + 8 + 10 + 8 characters and five colons make 67; with the record number the entry
  // is 69 bytes long, the length passed to rebuild_entries.
  const std::string key1 = "A:" + pad("DOE, JANE", 25) + ":" + pad("COACH", 10) + ":" +
                           pad("MAJORS", 8) + ":" + pad("CUBS", 10) + ":" + "555-1234";
  ASSERT_EQ(key1.size(), 67u);
  std::vector<std::uint8_t> buffer(key1.begin(), key1.end());
  // Low byte 7 and high byte 1 stand for record 263 (1 * 256 + 7), so both bytes have to survive
  // the rebuild.
  buffer.push_back(7);
  buffer.push_back(1);
  selection::rebuild_entries(buffer, 1, 69, orders[0], orders[3], spec);
  const std::string key4 = "A:" + pad("COACH", 10) + ":" + pad("DOE, JANE", 25) + ":" +
                           pad("MAJORS", 8) + ":" + pad("CUBS", 10) + ":" + "555-1234";
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), key4 + record_number(263));
  EXPECT_EQ(orders[3].header.size(), 67u);
  // "A:", the position of 10 characters and a colon fill columns 1 to 13.
  EXPECT_EQ(orders[3].name_position, 14);
}

}  // namespace
