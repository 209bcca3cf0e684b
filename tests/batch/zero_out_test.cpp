// The zero-out jobs: their screens, the record ranges they walk, the bytes they clear
// and the bytes they leave alone.

#include "batch/zero_out.h"

#include <gtest/gtest.h>

#include "db/specs.h"
#include "harness.h"

namespace {

using batch_test::Ended;
using batch_test::JobHarness;
using batch_test::kEsc;
using batch_test::trimmed;

// Records have a fixed length with nothing between them, so record r starts at byte (r - 1) * 421.
constexpr std::size_t kRecordLength = 421;

// Record bytes as each job leaves them, from the field layout: statistics at 228..348
// (all zero bytes but the one-character field at 288, a blank); FUND RAISER at 367;
// PAID at 159, and OWES at 383 taking the bytes of DUES at 375.
std::string statistics_cleared(std::string record) {
  // 228..348 is inclusive, hence 121 bytes. The blank goes to index 60 of this piece, not to 288.
  std::string stats(121, '\0');
  stats[288 - 228] = ' ';
  return record.replace(228, stats.size(), stats);
}
std::string fund_raiser_cleared(std::string record) {
  return record.replace(367, 8, std::string(8, '\0'));
}
std::string paid_cleared(std::string record) {
  // The two fields do not overlap, and substr returns a copy, so reading DUES while the same
  // record is being replaced is harmless. DUES ends at 382, directly before OWES.
  record.replace(159, 8, std::string(8, '\0'));
  return record.replace(383, 8, record.substr(375, 8));
}

// One row holds a job, the texts its screens must show and the model of its result. The model
// takes an old record by value and returns the record the job should leave.
struct JobCase {
  const char* name;
  void (*job)(state::SharedState&);
  const char* first_line;
  const char* second_line;
  const char* title;
  std::string (*expected)(std::string);
};

const JobCase kJobs[] = {
    {"statistics", batch::zero_statistics,
     "  This function will ZERO out all player's STATISTICAL data",
     "  It does NOT change Dues, Fund raiser, etc", " FILE TO `ZERO OUT' STATISTICS",
     statistics_cleared},
    {"fund raiser", batch::zero_fund_raiser,
     "  This function will ZERO out all player's FUND RAISER data",
     "  It does NOT change Dues, Statistics, etc", " FILE TO `ZERO OUT' FUND RAISER AMOUNTS",
     fund_raiser_cleared},
    {"paid amount", batch::zero_paid, "  This function will ZERO out all player's PAID AMOUNTS",
     "  It does NOT change Dues amount, Statistics, etc", " FILE TO `ZERO OUT' PAID AMOUNTS",
     paid_cleared},
};

// A player with every group of figures set; record 1 stays the blank header record.
void add_player(JobHarness& h, const char* name, bool deleted) {
  auto& p = h.data.add(state::PLAYER);
  p.set("NAME", name).set("BB", 3).set("BAVG", 0.333).set("E.R.A.", 1.5).set(44, "W");
  p.set("YTD-HITS", 41).set("YTD-LOSSES", 2).set("PAID", 10.0).set("DUES", 40.0);
  p.set("OWES", 30.0).set("FUND RAISER", 12.5).set(db::field::kPlayerLgAge, "10");
  // A deleted player still gets the full set of figures, so a job that skipped deleted records
  // would fail the byte comparison.
  if (deleted) p.deleted();
}

TEST(ZeroOut, EachJobClearsItsFieldsInEveryRecordOfItsRange) {
  for (const JobCase& c : kJobs) {
    SCOPED_TRACE(c.name);
    JobHarness h;
    add_player(h, "ADAMS, TOM", false);
    add_player(h, "GONE, AL", true);
    add_player(h, "CRUZ, ANN", false);
    h.data.max_records(state::PLAYER, 6);
    h.open();
    const std::string before = h.player_bytes();
    // The blank header and three players make four records, so NX is 5 here and the range 1 .. NX
    // - 1 ends at 4.
    ASSERT_EQ(before.size(), 4 * kRecordLength);
    // Statistics: records 1 .. maximum records (6); the others 1 .. NX - 1 (4).
    const bool whole = c.job == batch::zero_statistics;
    // The maximum of 6 lies two records past the end of the file, so the statistics job has to
    // lengthen it while the other jobs keep its size.
    const int last = whole ? 6 : 4;

    // The steps are queued before the job runs. Each check looks at the screen shown before the
    // key that follows it: the first blank starts the pass, the second leaves the result screen.
    h.term()
        .then([&] {
          EXPECT_EQ(trimmed(h.row(6)), c.first_line);
          EXPECT_EQ(trimmed(h.row(7)), c.second_line);
        })
        .key(' ')
        .then([&] {
          EXPECT_EQ(trimmed(h.row(5)), std::string(" Processing PLAYER") + c.title);
          EXPECT_EQ(h.text(7, 1, 18),
                    " RECORD " + std::string(last == 6 ? " 6" : " 4") + "   DONE ");
          EXPECT_EQ(h.row(11).substr(0, 20),
                    " CHANGED" + std::string(last == 6 ? " 6 " : " 4 ") + " RECORDS ");
        })
        .key(' ');
    EXPECT_EQ(h.run(c.job), Ended::Returned);

    const std::string after = h.player_bytes();
    ASSERT_EQ(after.size(), static_cast<std::size_t>(last) * kRecordLength);
    for (int r = 1; r <= last; ++r) {
      SCOPED_TRACE(r);
      const std::size_t at = static_cast<std::size_t>(r - 1) * kRecordLength;
      // Records past the old end of the file read as blanks.
      const std::string old_record = at < before.size() ? before.substr(at, kRecordLength)
                                                        : std::string(kRecordLength, ' ');
      // Whole records are compared, so a stray change outside the cleared field fails too. For
      // record 5 of the statistics job the expected value is 421 blanks with the statistics bytes
      // cleared.
      EXPECT_EQ(after.substr(at, kRecordLength), c.expected(old_record));
    }
  }
}

// The player starts with DUES 40, PAID 10 and OWES 30. With nothing paid, the full 40 is owed
// again. The count is 2 because the header record is processed as well.
TEST(ZeroOut, PaidAmountLeavesOwesEqualToDues) {
  JobHarness h;
  add_player(h, "ADAMS, TOM", false);
  h.open();
  h.term().key(' ').then([&] { EXPECT_EQ(h.text(11, 1, 20), " CHANGED 2  RECORDS "); }).key(' ');
  EXPECT_EQ(h.run(batch::zero_paid), Ended::Returned);
  auto rec = h.record(2);
  EXPECT_DOUBLE_EQ(rec.number(db::field::kPlayerPaid), 0.0);
  EXPECT_DOUBLE_EQ(rec.number(db::field::kPlayerOwes), 40.0);
  EXPECT_DOUBLE_EQ(rec.number(db::field::kPlayerDues), 40.0);
}

TEST(ZeroOut, AnEmptyFileStillWalksRecordOne) {
  for (const JobCase& c : kJobs) {
    // The statistics job is left out because its range depends on the maximum number of records,
    // not on the end of the file.
    if (c.job == batch::zero_statistics) continue;
    SCOPED_TRACE(c.name);
    JobHarness h;
    h.open();
    h.term().key(' ').then([&] { EXPECT_EQ(h.text(11, 1, 20), " CHANGED 1  RECORDS "); }).key(' ');
    EXPECT_EQ(h.run(c.job), Ended::Returned);
    EXPECT_EQ(h.player_bytes().size(), kRecordLength);
  }
}

TEST(ZeroOut, EscAtThePromptOrInThePassChangesNothing) {
  for (const JobCase& c : kJobs) {
    for (bool in_pass : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (in_pass ? " in the pass" : " at the prompt"));
      JobHarness h;
      add_player(h, "ADAMS, TOM", false);
      h.open();
      const std::string before = h.player_bytes();
      // The blank answers the prompt, so the Esc queued next arrives once the pass has begun.
      // Without it, Esc is the answer to the prompt.
      if (in_pass) h.term().key(' ');
      h.term().key(kEsc);
      // Esc ends the job with Menu instead of Returned, and the missing CHANGED line shows that
      // the result screen was not reached.
      EXPECT_EQ(h.run(c.job), Ended::Menu);
      EXPECT_EQ(h.player_bytes(), before);
      EXPECT_EQ(h.row(11).find("CHANGED"), std::string::npos);
    }
  }
}

}  // namespace
