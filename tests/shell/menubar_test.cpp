// MENUBAR: what it draws, and which choice each key and mouse movement leads to.

#include "shell/menubar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/pc_keys.h"
#include "console/screen.h"
#include "shell/main_menu.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

namespace keys = console::keys;
using testing_support::ScriptedSession;

// An attribute byte holds the background in its high four bits and the foreground in its low four,
// so 0x07 is 7 on 0.
constexpr int kPlain = 0x07;
constexpr int kSelection = 0x60;  // 0 on 6
constexpr int kHot = 0x0E;        // 14 on 0

using Script = std::function<void(console::ScriptedTerminal&)>;

// A test queues keys, mouse events and then() checks on term before it calls choose(), because
// MENUBAR keeps reading input until a choice is made or the menu is left. The queued checks run in
// the middle of that call, at their place among the keys, and so see the screen as it stands
// between two of them.
class MenuBar : public ::testing::Test {
 protected:
  // The body runs after all members are built, so s is ready although it is declared further down.
  MenuBar() { shell::fill_menu_texts(s); }

  // Runs the menu bar as choose() does, with a fresh table in a session of its own.
  std::pair<int, int> choose_with(const Script& script) {
    // The script goes to this session's terminal and not to term, so the rows of a table don't
    // share one queue of keys. The session has to live until choose() has returned.
    ScriptedSession fresh;
    script(fresh.term());
    // s is shared by all rows of a table, so the texts are filled in again before each run.
    shell::fill_menu_texts(s);
    return choose();
  }

  // Runs the menu bar from the first title; returns {menu, item}.
  std::pair<int, int> choose(int mouse = 1, int monochrome = 0) {
    // MENUBAR writes its result into these two variables. No test expects item -1, so a run that
    // leaves it unset fails.
    int menu = 0;
    int item = -1;
    // The four numbers come up on the status line as 3 players, 1 adult, 2 teams and 0 leagues.
    // They all differ, so a count shown beside the wrong label is noticed.
    shell::MENUBAR(s, s.menu_texts, menu, item, data_dir, 3, 1, 2, 0, mouse, monochrome);
    return {menu, item};
  }

  ScriptedSession session;
  // Refers into session, which therefore has to stay declared before it.
  console::ScriptedTerminal& term = session.term();
  state::SharedState s;
  // With 25 characters it is longer than its place on the status line, so the drawing test also
  // covers the cut.
  std::string data_dir = "C:\\KS\\SEASON-1996\\LEAGUE\\";
};

// A run of cells that starts at row and col, both counted from 1, and shares one attribute. Text
// that changes colour needs an entry for each part, as "G" and "lobalEdit" do.
struct CellText {
  int row;
  int col;
  std::string text;
  int attr;
};

TEST_F(MenuBar, DrawsTheBarAndTheStatusLine) {
  term.then([&] {
    // Reindex is highlighted at the start, so its first letter has the selection colour, while G
    // and Q keep the hot one. The data folder is cut to its first 20 characters, which fill
    // columns 59 to 78 and leave 79 and 80 to the blank and the frame.
    const CellText expected[] = {
        {1, 1, "\xD5\xCD\xCD", kPlain}, {1, 80, "\xB8", kPlain},
        {2, 1, "\xB3 ", kPlain},        {2, 3, " Reindex ", kSelection},
        {2, 12, " ", kPlain},           {2, 13, "G", kHot},
        {2, 14, "lobalEdit  ", kPlain}, {2, 25, "Q", kHot},
        {2, 26, "uit", kPlain},         {2, 79, " \xB3", kPlain},
        {3, 1, "\xD4\xCD", kPlain},     {3, 80, "\xBE", kPlain},
        {23, 2, "[", kPlain},           {23, 3, "File Contents", kHot},
        {24, 2, "Leagues:", kPlain},    {24, 10, " 0", kSelection},
        {24, 14, "Teams:", kPlain},     {24, 20, " 2", kSelection},
        {24, 25, "Players:", kPlain},   {24, 33, " 3", kSelection},
        {24, 39, "Adults:", kPlain},    {24, 46, " 1", kSelection},
        {24, 51, "DataDir:", kPlain},   {24, 59, "C:\\KS\\SEASON-1996\\LE", kSelection},
        {24, 79, " \xB3", kPlain},      {25, 1, "\xD4\xCD", kPlain},
    };
    for (const auto& e : expected) {
      EXPECT_EQ(ScriptedSession::text(e.row, e.col, static_cast<int>(e.text.size())), e.text)
          << "row " << e.row << " col " << e.col;
      // Attributes are compared cell by cell, so a failure names the column that is wrong.
      for (int k = 0; k < static_cast<int>(e.text.size()); ++k)
        EXPECT_EQ(ScriptedSession::attr(e.row, e.col + k), e.attr)
            << "row " << e.row << " col " << e.col + k;
    }
    EXPECT_EQ(console::blink_mode(), 0);  // bright backgrounds while the menu is up
  });
  term.key(keys::kEsc);
  // Menu 0 stands for leaving the bar without a choice.
  EXPECT_EQ(choose(), std::make_pair(0, 0));
  EXPECT_EQ(s.attr.menu_selection, kSelection);
  EXPECT_NE(console::blink_mode(), 0);
}

TEST_F(MenuBar, MonochromeUsesBlackAndWhite) {
  term.key(keys::kEsc);
  // The choice is not looked at. The attributes below are read after MENUBAR has returned, so the
  // bar it drew must still be on the screen.
  choose(1, 1);
  EXPECT_EQ(ScriptedSession::attr(2, 3), 0x70);
  EXPECT_EQ(ScriptedSession::attr(2, 13), 0x0F);
  EXPECT_EQ(ScriptedSession::attr(23, 3), 0x0F);
  EXPECT_EQ(s.attr.menu_selection, 0x70);
}

TEST_F(MenuBar, PullDownFramesItsItemsUnderTheTitle) {
  // G both moves to GlobalEdit and opens it. Its ten items take rows 5 to 14, so item n stands on
  // row 4 + n and the frame on rows 4 and 15.
  term.type("G").then([&] {
    // GlobalEdit starts at column 13: inside columns 11..41, rows 5..14.
    EXPECT_EQ(ScriptedSession::text(4, 10, 2), "\xD5\xCD");
    EXPECT_EQ(ScriptedSession::text(4, 42, 1), "\xB8");
    EXPECT_EQ(ScriptedSession::text(5, 13, 27), "Recalc Player League Ages  ");
    // The highlight covers the whole inside of the frame, columns 11 to 41, and not just the text,
    // which starts at column 13.
    EXPECT_EQ(ScriptedSession::attr(5, 11), kSelection);
    EXPECT_EQ(ScriptedSession::attr(5, 41), kSelection);
    EXPECT_EQ(ScriptedSession::text(14, 13, 8), "Sponsors");
    EXPECT_EQ(ScriptedSession::attr(14, 13), kHot);
    EXPECT_EQ(ScriptedSession::attr(14, 14), kPlain);
    EXPECT_EQ(ScriptedSession::text(15, 10, 1), "\xD4");
  });
  term.key(keys::kCtrlX).then([&] {
    // The old row goes back to plain, its first letter hot again.
    EXPECT_EQ(ScriptedSession::attr(5, 14), kPlain);
    EXPECT_EQ(ScriptedSession::attr(5, 13), kHot);
    EXPECT_EQ(ScriptedSession::attr(6, 14), kSelection);
  });
  term.key(keys::kEsc).then([&] {
    // Closed again: the screen under it is back, the title still highlighted.
    EXPECT_EQ(ScriptedSession::text(5, 13, 6), "      ");
    EXPECT_EQ(ScriptedSession::text(4, 10, 1), " ");
    EXPECT_EQ(ScriptedSession::attr(2, 12), kSelection);
  });
  term.key(keys::kEsc);
  EXPECT_EQ(choose(), std::make_pair(0, 0));
}

TEST_F(MenuBar, TheChosenPullDownStaysOnTheScreen) {
  // Q opens Quit on item 1 and Down moves to item 2, which stands on row 6. The checks after
  // choose() show that a choice, unlike Esc, leaves the pull-down drawn.
  term.type("Q").ext(keys::kDown).key(keys::kEnter);
  EXPECT_EQ(choose(), std::make_pair(3, 2));
  EXPECT_EQ(ScriptedSession::text(6, 25, 20), "Other/Utilities Menu");
  EXPECT_EQ(ScriptedSession::attr(6, 25), kSelection);
}

// Each script starts on the bar with Reindex highlighted, so two Enters give {1, 1}: the first
// opens the pull-down, the second chooses its first item. Rows about ignored keys end that way to
// show that nothing moved. Moves wrap at both ends, on the bar and inside a pull-down.
TEST_F(MenuBar, KeysLeadToTheirChoice) {
  const struct {
    const char* what;
    Script script;
    int menu;
    int item;
  } cases[] = {
      {"Enter opens, Enter chooses", [](auto& t) { t.key(keys::kEnter).key(keys::kEnter); }, 1, 1},
      {"G opens GlobalEdit", [](auto& t) { t.type("G").key(keys::kEnter); }, 2, 1},
      {"g is ignored", [](auto& t) { t.type("g").key(keys::kEnter).key(keys::kEnter); }, 1, 1},
      {"Z picks the first Z item", [](auto& t) { t.type("GZ"); }, 2, 3},
      {"z is ignored", [](auto& t) { t.type("Gz").key(keys::kEnter); }, 2, 1},
      {"S picks Sponsors", [](auto& t) { t.type("GS"); }, 2, 10},
      {"Esc on the bar", [](auto& t) { t.key(keys::kEsc); }, 0, 0},
      {"Esc closes, Esc leaves",
       [](auto& t) { t.key(keys::kEnter).key(keys::kEsc).key(keys::kEsc); }, 0, 0},
      {"Left on Reindex is Quit",
       [](auto& t) { t.ext(keys::kLeft).key(keys::kEnter).key(keys::kEnter); }, 3, 1},
      {"Right on Quit is Reindex",
       [](auto& t) {
         // Q opens Quit, so Esc is needed first to get back to the bar, where Right then wraps
         // from title 3 to title 1.
         t.type("Q").key(keys::kEsc).ext(keys::kRight).key(keys::kEnter).key(keys::kEnter);
       },
       1, 1},
      {"Tab and Space go right",
       [](auto& t) { t.key(keys::kTab).key(keys::kSpace).key(13).key(13); }, 3, 1},
      {"Ctrl-D goes right", [](auto& t) { t.key(keys::kCtrlD).key(13).key(13); }, 2, 1},
      {"Backspace goes left", [](auto& t) { t.key(keys::kBackspace).key(13).key(13); }, 3, 1},
      {"Ctrl-O and Ctrl-S go left",
       [](auto& t) { t.key(keys::kCtrlO).key(keys::kCtrlS).key(13).key(13); }, 2, 1},
      {"Right in a pull-down opens the next",
       [](auto& t) { t.key(keys::kEnter).ext(keys::kRight).key(13); }, 2, 1},
      {"Ctrl-S in a pull-down opens the previous",
       [](auto& t) { t.type("G").key(keys::kCtrlS).key(13); }, 1, 1},
      {"Down wraps",
       [](auto& t) { t.type("Q").ext(keys::kDown).ext(keys::kDown).ext(keys::kDown).key(13); }, 3,
       1},
      {"Up wraps", [](auto& t) { t.type("Q").ext(keys::kUp).key(13); }, 3, 3},
      {"Ctrl-E and Backspace go up", [](auto& t) { t.type("Q").key(keys::kCtrlE).key(8).key(13); },
       3, 2},
      {"Ctrl-O goes up", [](auto& t) { t.type("Q").key(keys::kCtrlO).key(13); }, 3, 3},
      {"Tab, Space go down", [](auto& t) { t.type("Q").key(keys::kTab).key(keys::kSpace).key(13); },
       3, 3},
      {"End in a long pull-down", [](auto& t) { t.type("G").ext(keys::kEnd).key(13); }, 2, 10},
      {"End then Home", [](auto& t) { t.type("G").ext(keys::kEnd).ext(keys::kHome).key(13); }, 2,
       1},
      {"PgDn then PgUp", [](auto& t) { t.type("Q").ext(keys::kPgDn).ext(keys::kPgUp).key(13); }, 3,
       1},
      {"Home then End in Reindex",
       [](auto& t) { t.key(13).ext(keys::kHome).ext(keys::kEnd).key(13); }, 1, 1},
      {"O in Quit", [](auto& t) { t.type("QO"); }, 3, 2},
      {"unknown keys are ignored",
       [](auto& t) {
         // Button 1 is neither the left button, 0, nor the right one, 2. Its click lands on the
         // Reindex title, where a left click would have opened the menu.
         t.ext(keys::kUp).ext(keys::kDown).type("x").click(1, 2, 4).key(13).ext(keys::kF9).key(13);
       },
       1, 1},
      {"left click opens and chooses", [](auto& t) { t.click(0, 2, 5).click(0, 5, 6); }, 1, 1},
      {"right click closes and leaves",
       [](auto& t) {
         // The first right click closes the pull-down and the second leaves the bar. The Q after
         // them would open Quit if the menu were still reading keys.
         t.type("G").then([] {}).click(2, 2, 5).then([] {}).click(2).then([] {}).type("Q");
       },
       0, 0},
      {"right click in a pull-down only closes it",
       [](auto& t) { t.type("G").then([] {}).click(2, 2, 5).then([] {}).type("QM"); }, 3, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choose_with(c.script), std::make_pair(c.menu, c.item)) << c.what;
}

// On the bar the titles' highlights span columns 3..11 (Reindex), 12..23 (GlobalEdit)
// and 24..29 (Quit); the pull-downs' items stand from row 5, inside columns 2..22,
// 11..41 and 23..46. The pointer starts away from the highlight, on row 12.
TEST_F(MenuBar, TheMouseActsOnTheTitleOrItemUnderThePointer) {
  // Item n of an open pull-down is on row 4 + n, so a click at row 7 takes item 3. Keys go on from
  // where the pointer put the highlight: pointing at row 9 selects item 5, and Down then leads to
  // 6.
  const struct {
    const char* what;
    Script script;
    int menu;
    int item;
  } cases[] = {
      {"click Quit, click Quit to DOS", [](auto& t) { t.click(0, 2, 26).click(0, 7, 30); }, 3, 3},
      {"enter over GlobalEdit, click twice, Esc",
       [](auto& t) { t.move(2, 15).click(0).click(0).key(keys::kEsc); }, 0, 0},
      {"open GlobalEdit, point at Teams, click",
       [](auto& t) { t.click(0, 2, 15).move(12, 20).click(0); }, 2, 8},
      {"sweep the bar to Quit, click, Enter",
       [](auto& t) {
         // The sweep ends at column 27, over Quit, and the click after it gives no position, so it
         // acts where the pointer was left.
         for (int col = 3; col <= 27; ++col) t.move(2, col);
         t.click(0).key(keys::kEnter);
       },
       3, 1},
      {"in GlobalEdit, point at Quit, then at its second item, click",
       [](auto& t) { t.type("G").move(2, 26).move(6, 30).click(0); }, 3, 2},
      {"in GlobalEdit, click Reindex, Enter",
       [](auto& t) { t.type("G").click(0, 2, 5).key(keys::kEnter); }, 1, 1},
      {"in GlobalEdit, click beside it, Enter twice",
       [](auto& t) { t.type("G").click(0, 20, 70).key(keys::kEnter).key(keys::kEnter); }, 2, 1},
      {"clicks off the titles do nothing on the bar",
       [](auto& t) { t.click(0, 12, 60).click(0, 2, 60).key(keys::kEnter).key(keys::kEnter); }, 1,
       1},
      {"pointing below the bar does nothing on the bar",
       [](auto& t) { t.move(10, 15).move(11, 26).key(keys::kEnter).key(keys::kEnter); }, 1, 1},
      {"in GlobalEdit, point at item 5, then Down and Enter",
       [](auto& t) { t.type("G").move(9, 20).ext(keys::kDown).key(keys::kEnter); }, 2, 6},
      {"a pointer at rest on Reindex does not hold the highlight",
       [](auto& t) { t.move(2, 5).ext(keys::kRight).key(keys::kEnter).key(keys::kEnter); }, 2, 1},
      {"in Quit, point at item 2, then off the items, Enter",
       [](auto& t) { t.type("Q").move(6, 30).move(20, 30).move(6, 60).key(keys::kEnter); }, 3, 2},
      {"right click on an item closes the pull-down",
       [](auto& t) { t.type("Q").click(2, 6, 30).key(keys::kEnter).key(keys::kEnter); }, 3, 1},
  };
  for (const auto& c : cases) {
    const auto chosen = choose_with([&](console::ScriptedTerminal& t) {
      // Column 60 lies to the right of all three pull-downs and row 12 is below the bar, so the
      // script's first movement is the first that can touch a title or an item.
      t.move(12, 60);
      c.script(t);
    });
    EXPECT_EQ(chosen, std::make_pair(c.menu, c.item)) << c.what;
  }
}

// Sweeping along the bar highlights, column by column, the title under the pointer.
TEST_F(MenuBar, SweepingTheBarHighlightsTheTitleUnderThePointer) {
  // The first cell of each highlight is the blank before the title. Without the highlight it is
  // plain, whereas the letter after it would be hot, so two colours are enough for the check.
  const int first_col[] = {3, 12, 24};
  term.move(12, 60);
  // Going from 29 down to 3 visits each column of the three highlights and crosses both borders,
  // from 24 to 23 and from 12 to 11.
  for (int col = 29; col >= 3; --col) {
    // col is captured by value because the check runs later, inside choose(), when the loop is
    // over.
    term.move(2, col).then([&, col] {
      const int pointed = col >= 24 ? 2 : col >= 12 ? 1 : 0;
      for (int m = 0; m < 3; ++m)
        EXPECT_EQ(ScriptedSession::attr(2, first_col[m]), m == pointed ? kSelection : kPlain)
            << "pointer at column " << col << ", title " << m + 1;
    });
  }
  term.key(keys::kEsc);
  EXPECT_EQ(choose(), std::make_pair(0, 0));
}

TEST_F(MenuBar, WithoutTheMouseFlagPointingAndClicksAreIgnored) {
  // With the mouse on, these clicks would open Quit and choose its third item. Here the two Enters
  // alone decide, which gives {1, 1}.
  term.move(2, 26).click(0).click(0, 7, 30).key(keys::kEnter).key(keys::kEnter);
  EXPECT_EQ(choose(0), std::make_pair(1, 1));
}

// Pointing in the viewer is the viewer's: back in the menu it moves nothing, though the
// pointer was left over GlobalEdit.
TEST_F(MenuBar, TheHelpViewerLeavesTheChoiceWhereItWas) {
  testing_support::TempDir dir;
  testing_support::write_file(dir.file("HELP.DAT"),
                              testing_support::help_bytes({{"TOPIC", {"a line"}}}));
  // The name is given without its extension, while the file on disk is HELP.DAT.
  s.help_file = dir.file("HELP");
  // Esc closes the viewer and not the menu, so the Enters after it act on the place where F1 was
  // pressed. Had the move to (2, 15) counted on the bar, the first row would give menu 2.
  const struct {
    const char* what;
    Script script;
    int menu;
    int item;
  } cases[] = {
      {"F1 on the bar",
       [](auto& t) { t.ext(keys::kF1).move(2, 15).key(keys::kEsc).key(13).key(13); }, 1, 1},
      {"F1 in a pull-down",
       [](auto& t) { t.type("Q").ext(keys::kF1).move(6, 15).key(keys::kEsc).key(13); }, 3, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choose_with(c.script), std::make_pair(c.menu, c.item)) << c.what;
}

TEST_F(MenuBar, AMenuWithoutItemsIsChosenAtOnce) {
  // The first string of a menu is its title, so this one has no items. The result then has item 0
  // with a real menu number, and only menu 0 means that nothing was chosen.
  s.menu_texts[1] = {"Empty"};
  term.key(keys::kEnter);
  EXPECT_EQ(choose(), std::make_pair(1, 0));
}

}  // namespace
