// The pick list: its box, its keys, the first-character choice and the mouse.

#include <gtest/gtest.h>

#include <functional>

#include "console/cursor.h"
#include "console/key_services.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "support/session.h"
#include "toolkit/picklist.h"

namespace {

using testing_support::ScriptedSession;
namespace keys = console::keys;

// Attribute bytes hold the background in the high half and the foreground in the low half. The
// three values differ, so a cell's attribute tells which part of the list wrote it.
constexpr int kItem = 0x74;
constexpr int kHigh = 0x0C;
constexpr int kPrompt = 0x70;
constexpr int kTop = 7;
constexpr int kLeft = 10;

// Entry 0 is the heading and cannot be chosen; the choices are entries 1 to 5. Each choice begins
// with its own number, so a digit key picks the item of that number.
const std::vector<std::string> kSortOrders = {
    "*******  SELECT RECORD SORT  *******",  // 36 characters: the widest
    "1. NAME - TEAM - AGE",
    "2. TEAM - NAME",
    "3. AGE - NAME",
    "4. ZIP CODE",
    "5. RECORD NUMBER"};

// One list with its own scripted session. A test queues keys, mouse events and checks on term()
// first and then calls run(), which works through them. PICKLIST changes the items it is given, so
// tests look at `items` afterwards to see the padding.
struct Pick {
  ScriptedSession session;
  state::SharedState st;
  std::vector<std::string> items = kSortOrders;

  console::ScriptedTerminal& term() { return session.term(); }
  int run(int selection = 1, int ask = 1, int mouse = 0, int top = kTop) {
    // The heading in entry 0 is not counted, so the six strings give n = 5.
    const int n = static_cast<int>(items.size()) - 1;
    return toolkit::PICKLIST(st, items, top, kLeft, 4, 7, selection, n, ask, mouse, kItem, kHigh,
                             kPrompt);
  }
  // Queues a check that exactly item k is highlighted.
  void expect_highlight(int k) {
    // The check runs later, when the list has worked through the events queued before it, so its
    // place among the keys matters. k is captured by value because this call has returned by then.
    term().then([k] {
      for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(ScriptedSession::attr(kTop + i - 1, kLeft), i == k ? kHigh : kItem) << i;
    });
  }
};

TEST(PickList, DrawsBoxHeadingItemsAndPrompt) {
  Pick p;
  // The screen is examined from within the script, while the list is still open and before Esc
  // ends it.
  p.term().then([] {
    // Box: interior rows 7..11, columns 8..47; frame one cell around it.
    EXPECT_EQ(console::SCREENCHAR(6, 7), 214);
    // In code page 437 these corners join a single horizontal line (196) to a double vertical one
    // (186).
    EXPECT_EQ(console::SCREENCHAR(6, 48), 183);
    EXPECT_EQ(console::SCREENCHAR(12, 7), 211);
    EXPECT_EQ(console::SCREENCHAR(12, 48), 189);
    EXPECT_EQ(console::SCREENCHAR(9, 7), 186);
    EXPECT_EQ(console::SCREENCHAR(9, 48), 186);
    // Items 36 wide from column 10 end in column 45, which leaves two blank columns on either
    // side: 8 and 9, then 46 and 47.
    EXPECT_EQ(ScriptedSession::text(9, 46, 2), "  ");
    EXPECT_EQ(ScriptedSession::text(9, 8, 2), "  ");
    EXPECT_EQ(ScriptedSession::attr(9, 8), kItem);
    EXPECT_EQ(ScriptedSession::attr(6, 7), kItem);
    // The heading stands on the top edge, over the items.
    EXPECT_EQ(ScriptedSession::text(6, 10, 36), kSortOrders[0]);
    EXPECT_EQ(console::SCREENCHAR(6, 9), 196);
    // Items are padded to the widest entry: 14 characters of text and 22 blanks make 36.
    EXPECT_EQ(ScriptedSession::text(8, 10, 36), "2. TEAM - NAME" + std::string(22, ' '));
    // The prompt, centred under the box: (8 + (47 - 8) / 2) - 29 = -2, so column 1.
    EXPECT_EQ(ScriptedSession::text(14, 1, 58),
              " Select using UP,DOWN,HOME,END,1st character - Press ENTER");
    EXPECT_EQ(ScriptedSession::attr(14, 1), kPrompt);
    EXPECT_EQ(ScriptedSession::attr(14, 58), kPrompt);
    // The prompt is 58 characters long and starts in column 1, so column 59 must keep the
    // attribute it had before.
    EXPECT_EQ(ScriptedSession::attr(14, 59), 0x07);
  });
  p.term().key(keys::kEsc);
  EXPECT_EQ(p.run(), 0);
}

TEST(PickList, FirstCharacterChoosesAtOnce) {
  Pick p;
  p.term().key('3');
  EXPECT_EQ(p.run(), 3);
  // No Enter was queued, and the drained script shows that the digit alone ended the list.
  EXPECT_TRUE(p.term().drained());
  EXPECT_EQ(p.items[3], "3. AGE - NAME");  // the choice loses its padding
  for (int k : {1, 2, 4, 5}) EXPECT_EQ(p.items[static_cast<std::size_t>(k)].size(), 36u) << k;
  EXPECT_EQ(p.items[0], kSortOrders[0]);
  EXPECT_EQ(ScriptedSession::attr(kTop + 2, kLeft), kHigh);
}

TEST(PickList, LowestItemWinsAmongEqualFirstCharacters) {
  Pick p;
  p.items = {"", "BETA", "ALPHA", "APPLE", "AXE"};
  // The highlight starts on item 4, which also begins with A. The result 2 shows that the search
  // runs from the top of the list and not from the highlight.
  p.term().key('Q').key('A');  // Q begins nothing and changes nothing
  EXPECT_EQ(p.run(4), 2);
  EXPECT_EQ(p.items[2], "ALPHA");
}

TEST(PickList, KeysMoveTheHighlightAndWrap) {
  struct Case {
    // Extended keys sent first, one after another; ascii_end is the plain key that then closes the
    // list.
    std::vector<int> scans;
    int ascii_end;
    int result;
  };
  const std::vector<Case> cases = {
      {{}, keys::kEnter, 1},
      {{keys::kDown, keys::kDown}, keys::kEnter, 3},
      {{keys::kUp}, keys::kEnter, 5},                // up from the first wraps
      {{keys::kEnd, keys::kDown}, keys::kEnter, 1},  // down from the last wraps
      {{keys::kEnd, keys::kHome, keys::kDown}, keys::kEnter, 2},
      {{keys::kPgDn, keys::kF2}, keys::kEnter, 1},  // other keys do nothing
      {{keys::kDown}, keys::kEsc, 0},
  };
  for (const Case& c : cases) {
    Pick p;
    for (int scan : c.scans) p.term().ext(scan);
    p.term().key(c.ascii_end);
    EXPECT_EQ(p.run(), c.result);
  }
}

TEST(PickList, AltMAndEscLeaveWithoutAChoice) {
  {
    Pick p;
    p.term().ext(keys::kDown).ext(keys::kAltM);
    // Alt+M returns one more than the number of items, here 5 + 1, wherever the highlight stands.
    // Esc returns 0, so a caller can tell the two exits from each other and from a choice.
    EXPECT_EQ(p.run(), 6);
    EXPECT_EQ(p.items[2].size(), 36u);  // no choice: every item stays padded
  }
  {
    Pick p;
    p.term().key(keys::kEsc);
    EXPECT_EQ(p.run(2), 0);
  }
}

TEST(PickList, HighlightFollowsTheSelection) {
  Pick p;
  p.expect_highlight(2);
  p.term().ext(keys::kDown);
  p.expect_highlight(3);
  // Three steps up from item 3 pass 2 and 1 and wrap round to 5.
  p.term().ext(keys::kUp).ext(keys::kUp).ext(keys::kUp);
  p.expect_highlight(5);
  p.term().key(keys::kEnter);
  EXPECT_EQ(p.run(2), 5);
}

TEST(PickList, NoHeadingOnRowOneOrWhenEmpty) {
  {
    Pick p;
    p.items[0] = "";
    p.run(1, 0);
    // With an empty heading the top edge runs on unbroken where the heading would have stood.
    EXPECT_EQ(console::SCREENCHAR(6, 10), 196);
    EXPECT_EQ(console::SCREENCHAR(6, 30), 196);
  }
  {
    Pick p;
    p.run(1, 0, 0, 1);  // the box's top edge would be row 0: nothing is written there
    EXPECT_EQ(ScriptedSession::text(1, 10, 36), "1. NAME - TEAM - AGE" + std::string(16, ' '));
    EXPECT_EQ(ScriptedSession::row(25), std::string(80, ' '));
  }
}

TEST(PickList, HeadingIsCentredWithHalvesToEven) {
  struct Case {
    std::string heading;
    int col;
  };
  // Items 20 wide from column 10: 10 + (20 - 5) / 2 = 17.5 and 10 + (20 - 7) / 2 = 16.5.
  for (const Case& c : {Case{"HEADS", 18}, Case{"HEADING", 16}, Case{"HEAD", 18}}) {
    Pick p;
    p.items = {c.heading, std::string(20, 'I')};
    toolkit::PICKLIST(p.st, p.items, kTop, kLeft, 0, 7, 1, 1, 0, 0, kItem, kHigh, kPrompt);
    EXPECT_EQ(ScriptedSession::text(kTop - 1, c.col, static_cast<int>(c.heading.size())),
              c.heading);
    // The cell before the heading still shows the frame line, so the text starts in exactly the
    // expected column. 17.5 goes to 18 and 16.5 to 16, while "HEAD" falls on 18 without rounding.
    EXPECT_EQ(console::SCREENCHAR(kTop - 1, c.col - 1), 196) << c.heading;
  }
}

TEST(PickList, AskZeroOnlyDraws) {
  Pick p;
  // The cursor is hidden first, so finding it visible afterwards shows that the list turned it on.
  console::SETCURSOR(std::nullopt, std::nullopt, 0);
  EXPECT_EQ(p.run(4, 0), 4);
  // No item is highlighted, not even item 4, which was passed as the selection and comes back as
  // the result.
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(ScriptedSession::attr(kTop + k - 1, kLeft), kItem);
  EXPECT_EQ(ScriptedSession::row(14), std::string(80, ' '));  // no prompt
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(p.items[static_cast<std::size_t>(k)].size(), 36u);
  EXPECT_TRUE(console::cursor().visible);
  // The exit colours are the text colours afterwards.
  console::CLEARSCREEN();
  // The colours 4 and 7 that run() passes become foreground 4 on background 7, which is 0x74.
  EXPECT_EQ(ScriptedSession::attr(1, 1), 0x74);
}

TEST(PickList, PromptStartsAtMostInColumn21) {
  struct Case {
    int left;
    int width;
    int col;
  };
  // For left 30 and width 40 the inside spans columns 28 to 71, and centring 58 characters under
  // it gives 20. For left 40 and width 30 it would give a column beyond 21, so 21 is used; a start
  // below 1 becomes 1.
  for (const Case& c : {Case{10, 5, 1}, Case{30, 40, 20}, Case{40, 30, 21}, Case{40, 38, 21}}) {
    Pick p;
    p.items = {"", std::string(static_cast<std::size_t>(c.width), 'W'), "V"};
    p.term().key(keys::kEsc);
    toolkit::PICKLIST(p.st, p.items, kTop, c.left, 0, 7, 1, 2, 1, 0, kItem, kHigh, kPrompt);
    // Two items fill rows 7 and 8 and the bottom edge is row 9. One row stays blank, so the prompt
    // is on row 11.
    EXPECT_EQ(ScriptedSession::text(kTop + 4, c.col, 58),
              " Select using UP,DOWN,HOME,END,1st character - Press ENTER")
        << c.left << " " << c.width;
  }
}

// Items 1..5 stand on rows 7..11; the box's inside spans columns 8..47. The pointer
// starts away from the highlight, on row 20.
TEST(PickList, TheMouseActsOnTheItemUnderThePointer) {
  using Script = std::function<void(console::ScriptedTerminal&)>;
  // move takes row and column; click takes the button, 0 for left and 2 for right, and may take a
  // place of its own. Cases that end with Enter after a click show that the click neither chose an
  // item nor moved the highlight. Keys go on from the item last pointed at, and a pointer at rest
  // does not pull the highlight back.
  const struct {
    const char* what;
    Script script;
    int chosen;
  } cases[] = {
      {"point at item 3, click", [](auto& t) { t.move(9, 30).click(0); }, 3},
      {"down to item 5 and back up to 2, click",
       [](auto& t) {
         t.move(8, 30).move(9, 31).move(10, 32).move(11, 33).move(10, 20).move(8, 9).click(0);
       },
       2},
      {"click item 4 without pointing first", [](auto& t) { t.click(0, 10, 12); }, 4},
      {"point at item 3, Enter", [](auto& t) { t.move(9, 45).key(keys::kEnter); }, 3},
      {"point at item 4, then Up and Enter",
       [](auto& t) { t.move(10, 20).ext(keys::kUp).key(keys::kEnter); }, 3},
      {"a pointer at rest on item 1 does not hold the highlight",
       [](auto& t) { t.move(7, 20).ext(keys::kDown).ext(keys::kDown).key(keys::kEnter); }, 3},
      {"a click beside the box chooses nothing",
       [](auto& t) { t.move(9, 30).click(0, 9, 60).key(keys::kEnter); }, 3},
      {"a click on the frame chooses nothing",
       [](auto& t) { t.click(0, 6, 30).click(0, 12, 30).key(keys::kEnter); }, 1},
      {"pointing off the list leaves the highlight",
       [](auto& t) { t.move(10, 30).move(15, 30).move(10, 70).key(keys::kEnter); }, 4},
      {"right click anywhere cancels", [](auto& t) { t.move(9, 30).click(2); }, 0},
  };
  for (const auto& c : cases) {
    Pick p;
    p.term().move(20, 60);
    c.script(p.term());
    EXPECT_EQ(p.run(1, 1, 1), c.chosen) << c.what;
  }
}

TEST(PickList, PointingHighlightsAndWithoutTheMouseFlagDoesNothing) {
  {
    Pick p;
    p.term().move(20, 60).move(9, 30);
    p.expect_highlight(3);
    p.term().move(11, 30);
    p.expect_highlight(5);
    p.term().key(keys::kEsc);
    EXPECT_EQ(p.run(1, 1, 1), 0);
  }
  {
    Pick p;
    // With the mouse flag at 0 the move and the click on item 3 have no effect, and the list is
    // still waiting when '4' arrives.
    p.term().move(9, 30).click(0).then([] {}).key('4');
    EXPECT_EQ(p.run(1, 1, 0), 4);
  }
}

int g_help_calls = 0;
void fake_help(std::string_view, int& topic) {
  ++g_help_calls;
  topic = 2;
  // Takes the next scripted event, the move to row 10, while the viewer is open. Item 4 stands on
  // that row, so a result of 2 shows that the list does not act on a pointer that moved during the
  // help.
  console::POLLKEY(1);  // the user points somewhere in the viewer
}

TEST(PickList, F1ShowsTheHelpAndTheListGoesOn) {
  Pick p;
  // The counter is a global because the viewer is a plain function, so the test sets it to zero
  // itself.
  g_help_calls = 0;
  p.st.help_viewer = fake_help;
  p.term().ext(keys::kDown).ext(keys::kF1).move(10, 30).key(keys::kEnter);
  EXPECT_EQ(p.run(1, 1, 1), 2);  // pointing in the viewer does not move the list
  EXPECT_EQ(g_help_calls, 1);
  EXPECT_EQ(p.st.help_topic, 2);
}

}  // namespace
