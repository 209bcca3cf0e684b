// The field list on the printer and the printer check around it, against a private
// print server.

#include "globaledit/prttest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "db/index.h"
#include "globaledit/field_list_window.h"
#include "globaledit/global_edit.h"
#include "support/fixtures.h"
#include "support/print_server.h"
#include "support/run_job.h"
#include "support/session.h"

namespace {

namespace keys = console::keys;
using testing_support::Ending;
using testing_support::read_file;
using testing_support::run_job;

// Text advanced with blanks to a 1-based printer column.
std::string to_col(std::string text, std::size_t col) {
  // Taking the larger size keeps text that already reaches past the column whole instead of
  // cutting it. Padding goes to col - 1 characters, so column 30 gives 29 and whatever is appended
  // next starts in column 30. col must be at least 1, as the subtraction is unsigned.
  text.resize(std::max(text.size(), col - 1), ' ');
  return text;
}

// The printed lines of a printout, split at CR LF (the last piece has no line end).
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(bytes.substr(at, end - at));
  }
  // Pushed even when empty, so bytes ending in CR LF give a final "" and the line counts below
  // include that piece.
  lines.push_back(bytes.substr(at));
  return lines;
}

// Fixture with a private print queue and a small data set of one league, one team and one player.
// Tests first script the keys and screen checks on term, then run the job that consumes them, and
// last compare the bytes the queue wrote to output_.
class FieldList : public testing_support::PrintQueueTest {
 protected:
  std::string queue_prefix() const override { return "fl"; }

  void SetUp() override {
    PrintQueueTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the set-up would go on without a working print server.
    if (HasFatalFailure()) return;
    data.add(state::LEAGUE).set("GROUP", "01").set("NAME", "MAJORS");
    data.add(state::TEAMS).set("IDNO", "0001").set("NAME", "CUBS");
    data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
    data.write();
    testing_support::open_data_set(s, dir.path());
    // These four texts are distinct so that each can be recognised in the notice or in the printed
    // bytes.
    s.printer_device = "LPT1";
    s.printer_start = "START";
    s.heading = "HEAD";
    s.printer_end = "END";
  }
  void select(int file) { testing_support::make_current(s, file); }

  // The printed bytes of the latest of `jobs` finished jobs.
  std::string printed(std::size_t jobs = 1) {
    // The count covers the queue since the test began, so a test that prints repeatedly passes 1,
    // 2, 3 in turn.
    EXPECT_EQ(server_->finished_jobs(queue_).size(), jobs);
    return read_file(output_);
  }

  // The global edit up to the print offer, answered with Enter on the prefilled "Y".
  void edit_with_field_list(int file, const char* order = nullptr) {
    // This just queues keys; nothing happens until run_job. A file that asks for an order first,
    // as PLAYER does, needs its answer typed between the two Enters.
    select(file);
    term.key(keys::kEnter);
    if (order != nullptr) term.type(order);
    term.key(keys::kEnter).ext(keys::kF9).key(keys::kEnter);
  }

  // Members are built in this order: data needs the path of dir, and term refers into session, so
  // neither pair may be swapped.
  testing_support::TempDir dir;
  testing_support::DataSet data{dir.path()};
  state::SharedState s;
  testing_support::ScriptedSession session;
  console::ScriptedTerminal& term = session.term();
};

TEST_F(FieldList, TeamsPrintsEightLinesOfTwoFieldsFramedByTheConfiguredTexts) {
  edit_with_field_list(state::TEAMS);
  // Runs when the script reaches this point, with the job still waiting for a key, so it sees the
  // screen between printing and Esc.
  term.then([&] {
    EXPECT_EQ(session.text(7, 2, 29), "Which FIELD to GLOBAL CHANGE ");  // on after printing
    EXPECT_EQ(session.text(22, 20, 23), std::string(23, ' '));           // notice erased
  });
  term.key(keys::kEsc);
  ASSERT_EQ(run_job([&] { globaledit::global_edit(s); }), Ending::BackToMenu);

  // Indexed by field number, as is widths; the three PH entries are separate fields 13 to 15.
  const char* labels[] = {
      "IDNO: ",  "NAME: ", "LEAGUE: ",  "SPONSOR: ", "COLOR: ",  "WON: ", "LOST: ", "TIED: ",
      "GAMES: ", "PCT: ",  "MANAGER: ", "COACH1: ",  "COACH2: ", "PH: ",  "PH: ",   "PH: "};
  const int widths[] = {4, 10, 6, 30, 6, 3, 3, 2, 3, 6, 25, 25, 25, 8, 8, 8};
  std::string expected =
      "START\r\n FIELDS AVAILABLE AND THEIR LENGTHS FOR `TEAMS' DATABASE "
      "FILE    HEAD\r\n\r\n";
  for (int i = 0; i <= 7; ++i) {
    std::string line = to_col("  " + std::to_string(i) + " = " + labels[i], 30) +
                       "Length= " + std::to_string(widths[i]) + " ";
    line = to_col(line, 60);
    const int j = i + 8;
    line += to_col((j < 10 ? "  " : " ") + std::to_string(j) + " = " + labels[j], 30);
    line = to_col(line, 90) + "Length= " + std::to_string(widths[j]) + " ";
    expected += line + "\r\n";
  }
  expected += "\r\nEND";
  EXPECT_EQ(printed(), expected);
}

TEST_F(FieldList, PlayerHasThirtySixLinesAndTheLastHoldsFieldThirtyFiveAlone) {
  edit_with_field_list(state::PLAYER, "1");
  term.key(keys::kEsc);
  ASSERT_EQ(run_job([&] { globaledit::global_edit(s); }), Ending::BackToMenu);
  const auto lines = lines_of(printed());
  // START, heading and blank line come before the fields, a blank line and END after them, 41 in
  // all, which makes lines[40] the END text.
  ASSERT_EQ(lines.size(), 3u + 36u + 2u);
  EXPECT_EQ(lines[1], " FIELDS AVAILABLE AND THEIR LENGTHS FOR `PLAYER' DATABASE FILE    HEAD");
  EXPECT_EQ(lines[3],
            to_col(to_col(to_col("  0 = NAME: ", 30) + "Length= 25 ", 60) + " 36 = AB: ", 90) +
                "Length= 3 ");
  EXPECT_EQ(lines[3 + 5].substr(0, 12), "  5 = D.O.B:");
  EXPECT_EQ(lines[3 + 34].substr(59, 13), " 70 = MEDICAL");
  EXPECT_EQ(lines[3 + 35], to_col(to_col(" 35 = ERR: ", 30) + "Length= 2 ", 60));
  EXPECT_EQ(lines[40], "END");
}

TEST_F(FieldList, LeagueEndsWithFieldThirteenAlone) {
  // With both texts empty the heading line keeps its four trailing blanks and the last piece after
  // the final CR LF is "".
  s.heading.clear();
  s.printer_end.clear();
  edit_with_field_list(state::LEAGUE);
  term.key(keys::kEsc);
  ASSERT_EQ(run_job([&] { globaledit::global_edit(s); }), Ending::BackToMenu);
  const auto lines = lines_of(printed());
  ASSERT_EQ(lines.size(), 3u + 14u + 2u);
  EXPECT_EQ(lines[1], " FIELDS AVAILABLE AND THEIR LENGTHS FOR `LEAGUE' DATABASE FILE    ");
  EXPECT_EQ(lines[3].substr(59, 14), " 14 = TEAM10: ");
  EXPECT_EQ(lines[16], to_col(to_col(" 13 = TEAM09: ", 30) + "Length= 10 ", 60));
  EXPECT_EQ(lines[18], "");
}

// Below the smallest whole number is refused as well as above the largest.
TEST_F(FieldList, AnIntegerOutOfRangeBringsTheFieldListAndTheQuestionAgain) {
  std::size_t jobs = 0;
  // 1E5 is 100000 in exponent form; 40000 and -40000 lie just outside the 16-bit range of -32768
  // to 32767.
  for (const char* typed : {"1E5", "40000", "-40000"}) {
    SCOPED_TRACE(typed);
    select(state::TEAMS);
    s.specs[state::TEAMS].fields[5].width = 6;  // room for "-40000"
    // The print offer is declined with N, so the one job counted per round comes from the refused
    // number.
    term.key(keys::kEnter).key(keys::kEnter).ext(keys::kF9).type("N").key(keys::kEnter);
    term.type("5").key(keys::kEnter).type(typed).key(keys::kEnter).then([&] {
      EXPECT_NE(session.row(23).find(" TOO BIG! "), std::string::npos);
    });
    term.key(keys::kEnter).then([&] {
      EXPECT_EQ(session.text(7, 2, 29), "Which FIELD to GLOBAL CHANGE ");
    });
    term.key(keys::kEsc);
    ASSERT_EQ(run_job([&] { globaledit::global_edit(s); }), Ending::BackToMenu);
    EXPECT_NE(printed(++jobs).find("`TEAMS' DATABASE FILE"), std::string::npos);
  }
}

TEST_F(FieldList, TheNoticeStandsWhilePrintingAndIsErasedAfter) {
  using globaledit::PRTTEST;
  EXPECT_FALSE(PRTTEST(globaledit::kAboutToPrint, 22, 20, "LPT1", 0, 0x8C, 0x17));
  EXPECT_EQ(session.text(22, 20, 23), " Printing to LPT1 .... ");
  EXPECT_EQ(session.attr(22, 20), 0x8C);
  EXPECT_FALSE(PRTTEST(globaledit::kPrintingDone, 22, 20, "LPT1", 0, 0x8C, 0x17));
  EXPECT_EQ(session.text(22, 20, 23), std::string(23, ' '));
  // Column 42 is the last of the notice's 23 cells (20 + 23 - 1), so the erasing colour reached
  // its end.
  EXPECT_EQ(session.attr(22, 42), 0x17);
  EXPECT_TRUE(term.drained());  // no message box waited for a key
}

TEST_F(FieldList, ANotReadyPrinterIsReportedUntilItIsReady) {
  ASSERT_EQ(server_->admin({"cupsdisable", queue_}), 0);
  int messages = 0;
  term.then([&] {
    ++messages;
    EXPECT_NE(session.row(23).find(" PRINTER NOT READY - PLEASE CORRECT! "), std::string::npos);
  });
  // The first Enter retries while the queue is still disabled and brings the message a second
  // time. This callback then enables the queue, so the next Enter finds the printer ready.
  term.key(keys::kEnter).then([&] {
    ++messages;
    EXPECT_EQ(server_->admin({"cupsenable", queue_}), 0);
  });
  term.key(keys::kEnter);
  ASSERT_EQ(run_job([&] { globaledit::printer_check_loop(s, globaledit::kAboutToPrint); }),
            Ending::Returned);
  EXPECT_EQ(messages, 2);
  EXPECT_EQ(session.text(22, 20, 23), " Printing to LPT1 .... ");
}

// Given up at the not-ready message, the printout's lines come on the screen instead,
// paged in a window that Esc closes with the screen as it was.
TEST_F(FieldList, EscAtTheNotReadyMessageShowsTheListOnTheScreen) {
  ASSERT_EQ(server_->admin({"cupsdisable", queue_}), 0);
  select(state::PLAYER);
  const std::string before = session.row(10);
  std::vector<std::string> pages;
  // Keeps the top and bottom text rows of the window, 78 characters each with a bar between, so
  // the bottom row starts at offset 79.
  auto keep = [&] { pages.push_back(session.text(3, 2, 78) + "|" + session.text(22, 2, 78)); };
  term.then([&] {
    EXPECT_NE(session.row(23).find(" PRINTER NOT READY - PLEASE CORRECT! "), std::string::npos);
  });
  term.key(keys::kEsc).then(keep).ext(keys::kPgDn).then(keep).ext(keys::kPgDn).then(keep);
  term.ext(keys::kHome).then(keep).ext(keys::kEnd).then(keep).key(keys::kEsc);
  ASSERT_EQ(run_job([&] { globaledit::print_field_list(s); }), Ending::Returned);
  EXPECT_TRUE(server_->finished_jobs(queue_).empty());
  EXPECT_EQ(session.row(10), before);
  ASSERT_EQ(pages.size(), 5u);
  const std::string heading = " FIELDS AVAILABLE AND THEIR LENGTHS FOR `PLAYER' DATABASE FILE    ";
  // 39 lines: heading, blank, 36 lines of fields, blank; 20 rows a page, the last
  // page ends with the last line.
  EXPECT_EQ(pages[0].substr(0, heading.size()), heading);
  EXPECT_EQ(pages[0].substr(79, 45), " 17 = BATS (R/L):         Length= 1     53 = ");
  EXPECT_EQ(pages[1].substr(0, 45), " 17 = BATS (R/L):         Length= 1     53 = ");
  EXPECT_EQ(pages[1].substr(79), std::string(78, ' '));  // the blank last line
  EXPECT_EQ(pages[2], pages[1]);                         // no page past the end
  EXPECT_EQ(pages[3], pages[0]);
  EXPECT_EQ(pages[4], pages[1]);
}

// The screen's lines hold the printout's pairs of fields, closer together.
TEST_F(FieldList, TheScreenLinesPairTheFieldsAsThePrintoutDoes) {
  struct Case {
    int file;
    std::size_t lines;
    std::string last;
  } cases[] = {{state::TEAMS, 8 + 3, "  7 = "}, {state::LEAGUE, 14 + 3, " 13 = "}};
  // The extra three lines are heading, blank and closing blank; the configured start and end texts
  // are not among them. The last field line is therefore the one before the back.
  for (const Case& c : cases) {
    select(c.file);
    const std::vector<std::string> lines = globaledit::field_list_lines(s);
    ASSERT_EQ(lines.size(), c.lines) << c.file;
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines.back(), "");
    const std::string& last = lines[lines.size() - 2];
    EXPECT_EQ(last.substr(0, 6), c.last) << c.file;
    EXPECT_EQ(last.substr(26, 7), "Length=") << last;
    // 78 is the width the paging test reads from the window, columns 2 to 79.
    for (const std::string& line : lines) EXPECT_LE(line.size(), 78u) << line;
  }
  select(state::TEAMS);
  EXPECT_EQ(globaledit::field_list_lines(s)[2].substr(39, 6), "  8 = ");
}

}  // namespace
