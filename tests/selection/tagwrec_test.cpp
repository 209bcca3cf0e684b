// TAGWREC: keys, tag mode, Alt-F10, letter search, mouse and the status line.

#include "selection/tagwrec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "console/screen.h"
#include "support/run_job.h"
#include "support/session.h"

namespace {

namespace keys = console::keys;
using testing_support::Ending;
using testing_support::run_job;

constexpr int kLength = 12;  // 10 characters of listing text and the record number

// An index buffer of entries "<listing>" + record number; entry n stands for record n + 1.
std::vector<std::uint8_t> index_of(const std::vector<std::string>& listings) {
  std::vector<std::uint8_t> buffer;
  int record = 2;
  for (std::string text : listings) {
    text.resize(kLength - 2, ' ');
    buffer.insert(buffer.end(), text.begin(), text.end());
    buffer.push_back(static_cast<std::uint8_t>(record & 0xFF));
    buffer.push_back(static_cast<std::uint8_t>(record >> 8));
    ++record;
  }
  return buffer;
}

std::vector<std::string> numbered(int count) {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back("ENTRY " + std::to_string(i));
  return out;
}

class Tagwrec : public ::testing::Test {
 protected:
  // Runs the browser over the entries with the page the global edit would give them.
  selection::TagResult browse(const std::vector<std::string>& listings, int name_column = 0,
                              int mouse = 0) {
    buffer = index_of(listings);
    selection::TagRequest rq;
    rq.index = buffer;
    rq.count = static_cast<int>(listings.size());
    rq.entry_length = kLength;
    rq.name_column = name_column;
    rq.top_row = 5;
    rq.bottom_row = rq.count < 16 ? rq.count + 4 : 20;
    rq.left_col = 20;
    rq.title = "HEADING";
    rq.mouse = mouse;
    selection::TagResult result;
    ending = run_job([&] { result = selection::TAGWREC(s, rq); });
    return result;
  }

  testing_support::ScriptedSession session;
  console::ScriptedTerminal& term = session.term();
  state::SharedState s;
  std::vector<std::uint8_t> buffer;
  Ending ending = Ending::Returned;
};

TEST_F(Tagwrec, EnterTagsAndF9ReturnsRecordNumbersInListOrder) {
  term.key(keys::kEnter).ext(keys::kDown).key(keys::kEnter).ext(keys::kF9);
  const auto r = browse(numbered(5));
  ASSERT_EQ(ending, Ending::Returned);
  EXPECT_EQ(r.records, (std::vector<int>{2, 4}));
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.last, 3);
}

TEST_F(Tagwrec, EscLosesTheTagsAndRestoresTheScreen) {
  console::SCRWRITE("UNDER THE BROWSER", 6, 22, 0x1E);
  const console::ScreenCells before = console::screen();
  term.key(keys::kEnter).key(keys::kEnter).key(keys::kEsc);
  const auto r = browse(numbered(5));
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.first, 0);
  EXPECT_EQ(r.last, 0);
  EXPECT_TRUE(r.records.empty());
  EXPECT_TRUE(console::screen() == before);
}

TEST_F(Tagwrec, TheHelpViewerLeavesTheHighlightWhereItWas) {
  // The viewer resets and moves the mouse for itself (no help file: it only beeps);
  // back in the list that is no movement of the user's.
  s.help_file = "";
  term.ext(keys::kDown).then([] {}).ext(keys::kF1).then([] {}).key(keys::kEnter).then([] {});
  term.ext(keys::kF9);
  const auto r = browse(numbered(10), 0, 1);
  ASSERT_EQ(ending, Ending::Returned);
  EXPECT_EQ(r.records, (std::vector<int>{3}));
}

TEST_F(Tagwrec, F9WithNothingTaggedReportsFirstNtAndLastOne) {
  term.ext(keys::kF9);
  const auto r = browse(numbered(7));
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.first, 7);
  EXPECT_EQ(r.last, 1);
}

TEST_F(Tagwrec, AnEmptyListMovesNowhereAndTagsNothing) {
  term.ext(keys::kPgDn).ext(keys::kEnd).key(keys::kEnter).ext(keys::kUp).ext(keys::kHome);
  term.ext(keys::kF10).ext(keys::kAltF10).ext(keys::kF9);
  const auto r = browse({});
  ASSERT_EQ(ending, Ending::Returned);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.first, 0);
  EXPECT_EQ(r.last, 1);
}

TEST_F(Tagwrec, EnterOnTheLastEntryTogglesItAndStaysThere) {
  term.ext(keys::kEnd).key(keys::kEnter).key(keys::kEnter).key(keys::kEnter).ext(keys::kF9);
  const auto r = browse(numbered(4));
  EXPECT_EQ(r.records, (std::vector<int>{5}));
}

TEST_F(Tagwrec, TagModeEnterTogglesTheCurrentAndThenTheNextEntry) {
  // F10 tags entry 1; Enter untags it, moves and tags entry 2; Down tags entry 3.
  term.ext(keys::kF10).key(keys::kEnter).ext(keys::kDown).ext(keys::kF9);
  const auto r = browse(numbered(6));
  EXPECT_EQ(r.records, (std::vector<int>{3, 4}));
}

TEST_F(Tagwrec, TagModePgUpOnTheFirstPageStillTogglesEntriesAbove) {
  term.ext(keys::kDown).ext(keys::kDown).ext(keys::kDown).ext(keys::kDown);  // entry 5
  term.ext(keys::kF10).ext(keys::kPgUp).ext(keys::kF10).key(keys::kEnter).ext(keys::kF9);
  const auto r = browse(numbered(40));
  // Entries 1..5 by tag mode, and Enter toggles entry 5 (still the current one) back.
  EXPECT_EQ(r.records, (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(Tagwrec, TagModeRangesOfHomeEndAndPgDn) {
  // From entry 3 (tagged by F10): End tags 4..10; F10 off, Home, F10 on tags entry 1;
  // PgDn toggles 2..10: entry 2 on, 3..10 off again.
  term.ext(keys::kDown).ext(keys::kDown).ext(keys::kF10);
  term.ext(keys::kEnd).ext(keys::kF10).ext(keys::kHome).ext(keys::kF10).ext(keys::kPgDn);
  term.ext(keys::kF9);
  const auto r = browse(numbered(10));
  EXPECT_EQ(r.records, (std::vector<int>{2, 3}));
}

// At the end of the list the range past the current entry is empty: the current entry
// keeps the tag that F10 gave it.
TEST_F(Tagwrec, TagModeRangesAtTheEndsOfTheListToggleNothing) {
  struct Case {
    const char* name;
    std::vector<int> to_end;  // keys that move to the end first (not in tag mode)
    int key;
    int tagged;  // record of the entry F10 tagged
  };
  const Case cases[] = {{"PgUp at the first entry", {}, keys::kPgUp, 2},
                        {"Home at the first entry", {}, keys::kHome, 2},
                        {"PgDn at the last entry", {keys::kEnd}, keys::kPgDn, 21},
                        {"End at the last entry", {keys::kEnd}, keys::kEnd, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : c.to_end) term.ext(k);
    term.ext(keys::kF10).ext(c.key).ext(keys::kF9);
    EXPECT_EQ(browse(numbered(20)).records, (std::vector<int>{c.tagged}));
  }
}

TEST_F(Tagwrec, AltF10TagsEverythingThenClearsEverything) {
  term.key(keys::kEnter).ext(keys::kAltF10).then([&] {
    EXPECT_NE(session.row(14).find("Marked=    9"), std::string::npos);
  });
  term.ext(keys::kAltF10).ext(keys::kF9);
  const auto r = browse(numbered(9));
  EXPECT_EQ(r.count, 0);

  term.ext(keys::kAltF10).ext(keys::kF9);
  EXPECT_EQ(browse(numbered(3)).count, 3);
}

TEST_F(Tagwrec, ThreeEntriesMakeAThreeLinePageThatPgDnAndEndKeep) {
  term.ext(keys::kPgDn).ext(keys::kEnd).then([&] {
    EXPECT_EQ(session.text(5, 21, 7), "ENTRY 1");
    EXPECT_EQ(session.text(7, 21, 7), "ENTRY 3");
    EXPECT_EQ(session.attr(7, 21), 0x07);  // highlighted, white on black
    EXPECT_EQ(session.attr(5, 21), 0x70);
    EXPECT_EQ(session.text(8, 23, 39), " Last=    3 of    3 Max    Marked=    0");
  });
  term.key(keys::kEnter).ext(keys::kF9);
  const auto r = browse(numbered(3));
  EXPECT_EQ(r.records, (std::vector<int>{4}));
}

TEST_F(Tagwrec, TheStatusLineCountsTheMarkedEntries) {
  term.key(keys::kEnter).key(keys::kEnter).then([&] {
    // On the bottom edge of the frame: 41 blanks from left + 2, the status from left + 3.
    EXPECT_EQ(session.text(21, 22, 41), "  Last=   16 of  120 Max    Marked=    2 ");
    EXPECT_EQ(session.attr(21, 23), 0x30);  // black on cyan
  });
  term.key(keys::kEsc);
  browse(numbered(120));
}

TEST_F(Tagwrec, TheWindowTitleHelpLinesAndTagModeLabel) {
  term.then([&] {
    EXPECT_EQ(session.text(4, 20, 9), "[HEADING]");
    EXPECT_EQ(session.text(24, 1, 80),
              "  Select by TAGGING - Alt-F10 <ALL>  - ESC to Abort - F10 Toggles ON/OFF        ");
    EXPECT_EQ(session.text(25, 1, 80),
              std::string("  Press:  \x18 \x19") +
                  "  <F10=TAGOFF>  <Enter>  <PgUp>  <PgDn>  <Home>  <End>  F9 = DONE  ");
    EXPECT_EQ(session.attr(25, 17), 0x47);  // white on red
  });
  term.ext(keys::kF10).then([&] {
    EXPECT_EQ(session.text(25, 17, 10), "F10=TAGON ");
    EXPECT_EQ(session.attr(5, 21), 0x0F);  // highlighted and tagged: bright white on black
  });
  term.ext(keys::kDown).then([&] {
    EXPECT_EQ(session.attr(5, 21), 0xF0);  // tagged: black on bright white
  });
  term.key(keys::kEsc);
  browse(numbered(5));
}

TEST_F(Tagwrec, LowerCaseLettersAndUnknownKeysOnlyRingTheBell) {
  term.type("a1").ext(keys::kF2).key(keys::kEnter).ext(keys::kF9);
  const auto r = browse({"S:ADAMS", "S:BAKER"}, 3);
  EXPECT_EQ(term.bells(), 3);
  EXPECT_EQ(r.records, (std::vector<int>{2}));
}

TEST_F(Tagwrec, ALetterFindsTheNameAndAgainTheSameLetterInTheNextGroup) {
  const std::vector<std::string> list = {"A:ADAMS", "A:BAKER", "A:BROWN", "B:ALLEN", "B:BELL"};
  // B finds BAKER (entry 2); B again starts at the next group and finds BELL (entry 5).
  term.type("B").key(keys::kEnter).type("B").key(keys::kEnter).ext(keys::kF9);
  const auto r = browse(list, 3);
  EXPECT_EQ(r.records, (std::vector<int>{3, 6}));
  EXPECT_EQ(s.tag_memory.letter, 'B');
  EXPECT_EQ(s.tag_memory.found, 5);
  EXPECT_EQ(s.tag_memory.prefix, "B:");
}

TEST_F(Tagwrec, ALetterSearchInOneGroupMovesOnInsteadOfLookingForEver) {
  term.type("B").type("B").key(keys::kEnter).type("B").key(keys::kEnter).type("Z").ext(keys::kF9);
  const auto r = browse({"A:BAKER", "A:BELL", "A:BROWN"}, 3);
  ASSERT_EQ(ending, Ending::Returned);
  EXPECT_EQ(r.records, (std::vector<int>{3, 4}));
  EXPECT_EQ(term.bells(), 1);  // Z begins no name
}

TEST_F(Tagwrec, CapitalLettersDoNotSearchWithoutANameColumn) {
  term.type("B").ext(keys::kF9);
  browse({"A:BAKER"}, 0);
  EXPECT_EQ(term.bells(), 1);
}

// Entry n of the first page stands on row 4 + n, the lines in columns 20..47; the frame
// rows are 4 and, with 40 entries, 21. The pointer starts away from the highlight.
TEST_F(Tagwrec, TheMouseActsOnTheLineUnderThePointer) {
  using Script = std::function<void(console::ScriptedTerminal&)>;
  const struct {
    const char* what;
    int entries;
    Script script;
    std::vector<int> records;
  } cases[] = {
      {"point at entry 3, click", 8, [](auto& t) { t.move(7, 30).click(0); }, {4}},
      {"click entry 5 without pointing first", 8, [](auto& t) { t.click(0, 9, 25); }, {6}},
      {"click entries 6 and 2", 8, [](auto& t) { t.click(0, 10, 47).click(0, 6, 20); }, {3, 7}},
      {"click entry 3 twice", 8, [](auto& t) { t.move(7, 30).click(0).click(0); }, {}},
      {"point at entry 4, Enter", 8, [](auto& t) { t.move(8, 30).key(keys::kEnter); }, {5}},
      {"a pointer at rest on entry 1 does not hold the highlight",
       8,
       [](auto& t) { t.move(5, 30).ext(keys::kDown).ext(keys::kDown).key(keys::kEnter); },
       {4}},
      {"a click beside the list tags nothing",
       8,
       [](auto& t) { t.move(7, 30).click(0, 7, 60).click(0, 14, 30).key(keys::kEnter); },
       {4}},
      {"in tag mode, pointing from entry 2 to 5 tags those passed",
       8,
       [](auto& t) { t.move(6, 30).ext(keys::kF10).move(9, 30); },
       {3, 4, 5, 6}},
      {"in tag mode, a click goes to its line and acts as Enter there",
       8,
       [](auto& t) { t.ext(keys::kF10).click(0, 8, 30); },
       {2, 3, 4, 6}},
      {"pointing at the frame below scrolls by one",
       40,
       [](auto& t) { t.move(20, 30).move(21, 30).click(0, 20, 30); },
       {18}},
      {"pointing at the frame above scrolls back by one",
       40,
       [](auto& t) { t.ext(keys::kPgDn).move(5, 30).move(4, 30).key(keys::kEnter); },
       {17}},
  };
  for (const auto& c : cases) {
    testing_support::ScriptedSession fresh;
    fresh.term().move(23, 70);
    c.script(fresh.term());
    fresh.term().ext(keys::kF9);
    EXPECT_EQ(browse(numbered(c.entries), 0, 1).records, c.records) << c.what;
  }
}

TEST_F(Tagwrec, TheRightButtonAborts) {
  term.key(keys::kEnter).then([] {}).click(2);
  const auto r = browse(numbered(8), 0, 1);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.first, 0);
}

TEST_F(Tagwrec, TheMiddleButtonPagesInTheLastDirection) {
  // Down makes the direction "down": the middle button pages forward from entry 2.
  term.ext(keys::kDown).click(1).then([] {}).key(keys::kEnter).ext(keys::kF9);
  EXPECT_EQ(browse(numbered(40), 0, 1).records, (std::vector<int>{19}));
}

}  // namespace
