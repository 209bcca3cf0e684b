// The line editor on the fields the jobs use, driven key by key.

#include <gtest/gtest.h>

#include <functional>

#include "console/cursor.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "support/session.h"
#include "toolkit/lineedit.h"

namespace {

using testing_support::ScriptedSession;
namespace keys = console::keys;

constexpr int kRow = 10;
constexpr int kCol = 11;
// Two different attributes, so that a test can tell the cell under the cursor from the rest of the
// field.
constexpr int kText = 0x1E;
constexpr int kCursor = 0x4F;

// An extended key as LINEEDIT reports it: a NUL, then the scan code. Built from a character list,
// because a string made from a C string would stop at the NUL.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// One scripted edit of a field at (kRow, kCol).
struct Edit {
  ScriptedSession session;
  state::SharedState st;

  console::ScriptedTerminal& term() { return session.term(); }
  // Keys and checks must be queued before this call: it works through the script and returns only
  // at a key that ends the edit.
  toolkit::LineEditResult run(std::string_view initial) {
    return toolkit::LINEEDIT(st, initial, kRow, kCol, kText, kCursor);
  }
  // Queues a check of the cursor's 1-based position in the field.
  Edit& expect_position(int position, std::string what = "") {
    // The check runs later, inside run(), so its values are captured by copy. Position 1 is kCol
    // itself, so position 4 means column 11 + 4 - 1 = 14.
    term().then(
        [position, what] { EXPECT_EQ(console::GETCURSOR().col, kCol + position - 1) << what; });
    return *this;
  }
};

TEST(LineEdit, TakesPastedTextAsTyped) {
  Edit e;
  e.term().paste("SMITH\r").key(keys::kEnter);
  const auto result = e.run("      ");
  // The field keeps its length of six: five letters replace five blanks and the last blank stays.
  EXPECT_EQ(result.text, "SMITH ");
  EXPECT_EQ(result.key, "\r");
}

// Leading blanks and a leading "$" are passed over: in "$  12.50" the edit starts on the 1,
// position 4. A field with nothing but blanks starts at position 1.
TEST(LineEdit, StartsOnTheFirstEditableCharacter) {
  struct Case {
    std::string initial;
    int position;
  };
  for (const Case& c : {Case{"  0.00", 3}, Case{"$  12.50", 4}, Case{"      ", 1},
                        Case{"     5", 6}, Case{"X", 1}, Case{" ", 1}, Case{"MO/DY/YR", 1}}) {
    Edit e;
    e.term().then([&] {
      EXPECT_EQ(console::GETCURSOR().row, kRow);
      EXPECT_EQ(console::GETCURSOR().col, kCol + c.position - 1) << '"' << c.initial << '"';
      EXPECT_EQ(ScriptedSession::text(kRow, kCol, static_cast<int>(c.initial.size())), c.initial);
      // The character under the cursor is highlighted, the others are in the text colour.
      for (int i = 1; i <= static_cast<int>(c.initial.size()); ++i)
        EXPECT_EQ(ScriptedSession::attr(kRow, kCol + i - 1), i == c.position ? kCursor : kText);
    });
    e.term().key(keys::kEnter);
    const auto result = e.run(c.initial);
    EXPECT_EQ(result.text, c.initial);
    EXPECT_EQ(result.key, "\r");
    // On return the whole field is in the text colour.
    EXPECT_EQ(ScriptedSession::attr(kRow, kCol + c.position - 1), kText);
  }
}

TEST(LineEdit, TypingStepsOverSeparatorsBothWays) {
  Edit e;
  // The 1 and the 2 fill positions 1 and 2; the "/" in position 3 is skipped, which puts the
  // cursor on 4. Left from there passes 3 again and lands on 2.
  e.term().type("12");
  e.expect_position(4);  // on the D: the "/" was stepped over
  e.term().ext(keys::kLeft);
  e.expect_position(2);  // on the 2, not on the "/"
  e.term().ext(keys::kRight);
  e.expect_position(4);
  e.term().key(keys::kEnter);
  const auto result = e.run("MO/DY/YR");
  EXPECT_EQ(result.text, "12/DY/YR");
  EXPECT_EQ(ScriptedSession::text(kRow, kCol, 8), "12/DY/YR");
  EXPECT_EQ(e.term().bells(), 0);
}

// A refused key sounds one beep of two tones, so a count of 2 bells in these cases means exactly
// one refusal.
TEST(LineEdit, SeparatorSkipNeverLeavesTheField) {
  {
    // A separator in the first column: Left stops on it.
    Edit e;
    e.term().ext(keys::kRight).ext(keys::kLeft);
    e.expect_position(1);
    e.term().ext(keys::kLeft).key(keys::kEnter);
    e.run("/AB");
    EXPECT_EQ(e.term().bells(), 2);  // the second Left is refused
  }
  {
    // A separator in the last column: typing lands past it, shown on the last column.
    Edit e;
    e.term().type("12");
    e.expect_position(3);
    // After the 2 the cursor has passed the "/" and stands behind the third and last character, so
    // the 3 is refused and the separator survives.
    e.term().type("3").key(keys::kEnter);
    EXPECT_EQ(e.run("AB/").text, "12/");
    EXPECT_EQ(e.term().bells(), 2);  // no room for the 3
  }
  {
    Edit e;
    // The same end reached with Right alone: the second one brings the cursor to the last column
    // and the third is refused.
    e.term().ext(keys::kRight).ext(keys::kRight);
    e.expect_position(3);
    e.term().ext(keys::kRight).key(keys::kEnter);
    e.run("AB/");
    EXPECT_EQ(e.term().bells(), 2);
  }
}

TEST(LineEdit, InsertModeShiftsAndShowsItsIndicator) {
  Edit e;
  // Known text under the indicator's place, in an attribute used nowhere else here, shows what is
  // put back: the characters return, but in the cursor colour and not in their old 0x02.
  console::SCRWRITE("abcdefgh", 25, 73, 0x02);
  e.term().ext(keys::kIns);
  e.term().then([] {
    EXPECT_EQ(ScriptedSession::text(25, 73, 8), " INSERT ");
    EXPECT_EQ(ScriptedSession::attr(25, 73), kText);
    EXPECT_EQ(console::cursor().first_line, 6);
    EXPECT_EQ(console::cursor().last_line, 7);
  });
  e.term().key('X');
  // The insertion pushes the D out of the four-character field; the length does not grow.
  e.term().then([] { EXPECT_EQ(ScriptedSession::text(kRow, kCol, 4), "XABC"); });
  e.term().ext(keys::kIns);
  e.term().then([] {
    // Put back, in the cursor colour, and the cursor has its normal shape again.
    EXPECT_EQ(ScriptedSession::text(25, 73, 8), "abcdefgh");
    EXPECT_EQ(ScriptedSession::attr(25, 73), kCursor);
    EXPECT_EQ(ScriptedSession::attr(25, 80), kCursor);
    EXPECT_EQ(console::cursor().first_line, 3);
  });
  // The cursor stands on position 2 after the X, so the Y replaces the A that was shifted there:
  // "XABC" becomes "XYBC".
  e.term().key('Y').key(keys::kEnter);
  EXPECT_EQ(e.run("ABCD").text, "XYBC");  // overwrite again after the second Ins
}

TEST(LineEdit, InsertIndicatorIsPutBackWhenTheEditEndsInInsertMode) {
  Edit e;
  console::SCRWRITE("12345678", 25, 73, 0x02);
  // Esc comes without a second Ins, so LINEEDIT has to restore row 25 on its way out.
  e.term().ext(keys::kIns).key(keys::kEsc);
  const auto result = e.run("ABCD");
  EXPECT_EQ(result.key, "\x1b");
  EXPECT_EQ(ScriptedSession::text(25, 73, 8), "12345678");
  EXPECT_EQ(ScriptedSession::attr(25, 75), kCursor);
}

TEST(LineEdit, EditingKeys) {
  struct Case {
    const char* name;
    std::string initial;
    std::function<void(console::ScriptedTerminal&)> keys;
    std::string text;
    int position;  // where the cursor is shown at the end
    int bells;
  };
  // Delete pulls the rest of the field left and adds a blank at the end, while Backspace only
  // blanks the character before the cursor. The "." of a money field is no separator: typing 5
  // over "  0.00" leaves the cursor on it, position 4. Each refused key adds 2 to the bells, as
  // the z does in "xyz" typed into two places.
  const std::vector<Case> cases = {
      {"delete", "ABCD", [](auto& t) { t.ext(keys::kRight).ext(keys::kDel); }, "ACD ", 2, 0},
      {"delete pulls a separator under the cursor", "AB/CD",
       [](auto& t) { t.ext(keys::kRight).ext(keys::kDel); }, "A/CD ", 3, 0},
      {"ctrl-y", "ABCDEF", [](auto& t) { t.ext(keys::kRight).ext(keys::kRight).key(keys::kCtrlY); },
       "AB    ", 3, 0},
      {"ctrl-end", "ABCDEF",
       [](auto& t) { t.ext(keys::kEnd).ext(keys::kLeft).ext(keys::kCtrlEnd); }, "ABCD  ", 5, 0},
      {"typing past the end beeps", "AB", [](auto& t) { t.type("xyz"); }, "xy", 2, 2},
      {"backspace from past the end", "AB", [](auto& t) { t.type("xy").key(keys::kBackspace); },
       "x ", 2, 0},
      {"backspace blanks a separator", "12/34",
       [](auto& t) {
         // The 9 makes it "92/34" with the cursor on 2, and the two Rights go to 4, over the "/",
         // and to 5. The first Backspace blanks the 3 in position 4, the second the "/" in
         // position 3: Backspace does not step over separators.
         t.type("9")
             .ext(keys::kRight)
             .ext(keys::kRight)
             .key(keys::kBackspace)
             .key(keys::kBackspace);
       },
       "92  4", 3, 0},
      {"backspace at the start beeps", "AB", [](auto& t) { t.key(keys::kBackspace); }, "AB", 1, 2},
      {"left at the start beeps", "AB", [](auto& t) { t.ext(keys::kLeft); }, "AB", 1, 2},
      {"end after the last character", "AB  ", [](auto& t) { t.ext(keys::kEnd); }, "AB  ", 3, 0},
      {"end stays inside a full field", "ABCD", [](auto& t) { t.ext(keys::kEnd); }, "ABCD", 4, 0},
      {"end in a blank field", "    ", [](auto& t) { t.ext(keys::kEnd); }, "    ", 1, 0},
      {"home goes to the first editable", "$  12.50",
       [](auto& t) { t.ext(keys::kEnd).ext(keys::kHome); }, "$  12.50", 4, 0},
      {"typing over a money field", "  0.00", [](auto& t) { t.type("5"); }, "  5.00", 4, 0},
      {"control character beeps", "AB", [](auto& t) { t.key(1); }, "AB", 1, 2},
      {"alt-keypad character above 127 beeps", "AB", [](auto& t) { t.key(200); }, "AB", 1, 2},
      {"character 127 is typed", "AB", [](auto& t) { t.key(127); },
       "\x7f"
       "B",
       2, 0},
  };
  for (const Case& c : cases) {
    Edit e;
    c.keys(e.term());
    // Queued between the case's keys and Enter, so it sees the cursor while the edit is still
    // open.
    e.expect_position(c.position, c.name);
    e.term().key(keys::kEnter);
    const auto result = e.run(c.initial);
    EXPECT_EQ(result.text, c.text) << c.name;
    EXPECT_EQ(ScriptedSession::text(kRow, kCol, static_cast<int>(c.text.size())), c.text) << c.name;
    EXPECT_EQ(e.term().bells(), c.bells) << c.name;
  }
}

TEST(LineEdit, EndingKeysAreReportedToTheCaller) {
  struct Case {
    std::function<void(console::ScriptedTerminal&)> keys;
    std::string key;
  };
  // A click ends the edit as a key would: button 0 is reported as Enter, button 2 as Esc and
  // button 1 as the extended code 110.
  std::vector<Case> cases = {
      {[](auto& t) { t.key(keys::kEsc); }, "\x1b"},
      {[](auto& t) { t.key(keys::kTab); }, "\t"},
      {[](auto& t) { t.ext(keys::kShiftTab); }, ext(keys::kShiftTab)},
      {[](auto& t) { t.ext(keys::kUp); }, ext(keys::kUp)},
      {[](auto& t) { t.ext(keys::kDown); }, ext(keys::kDown)},
      {[](auto& t) { t.ext(keys::kPgUp); }, ext(keys::kPgUp)},
      {[](auto& t) { t.ext(keys::kPgDn); }, ext(keys::kPgDn)},
      {[](auto& t) { t.ext(keys::kAltM); }, ext(keys::kAltM)},
      {[](auto& t) { t.click(0, 3, 3); }, "\r"},
      {[](auto& t) { t.click(2, 3, 3); }, "\x1b"},
      {[](auto& t) { t.click(1, 3, 3); }, ext(110)},
  };
  // Counts on the scan codes of F2 to F10 being consecutive. F1 is left out because it opens the
  // help and does not end the edit.
  for (int f = keys::kF2; f <= keys::kF10; ++f)
    cases.push_back({[f](auto& t) { t.ext(f); }, ext(f)});
  for (const Case& c : cases) {
    Edit e;
    // A key collects the clicks pending with it: let the Z be read on its own.
    e.term().type("Z").then([] {});
    c.keys(e.term());
    const auto result = e.run("AB");
    EXPECT_EQ(result.key, c.key);
    // The typed Z is in the text whichever key ended the edit, Esc included; dropping the change
    // after Esc is left to the caller.
    EXPECT_EQ(result.text, "ZB");
    EXPECT_TRUE(e.term().drained());
  }
}

TEST(LineEdit, ClicksAreIgnoredWithoutTheMouseFlag) {
  Edit e;
  e.st.mouse = 0;
  // With the flag set this button would end the edit as Esc. The empty step keeps the click apart
  // from the Enter, which must be the key that ends it.
  e.term().click(2, 3, 3).then([] {}).key(keys::kEnter);
  EXPECT_EQ(e.run("AB").key, "\r");
}

// Globals carry what fake_help saw back to the test, which has to reset the counter before its
// run.
int g_help_calls = 0;
std::string g_help_file;
void fake_help(std::string_view file, int& topic) {
  ++g_help_calls;
  g_help_file = std::string(file);
  topic = 7;
  console::SCRWRITE("HELP WAS HERE", kRow, kCol, 0x07);  // as if it had not restored
}

TEST(LineEdit, F1ShowsTheHelpAndGoesOnEditing) {
  Edit e;
  g_help_calls = 0;
  e.st.help_viewer = fake_help;
  e.st.help_file = "KS";
  e.st.help_topic = 3;
  // The X moves the cursor to position 2 and the Y lands there after the help, giving "XYCD": text
  // and position both survive the viewer.
  e.term().type("X").ext(keys::kF1).type("Y").key(keys::kEnter);
  const auto result = e.run("ABCD");
  EXPECT_EQ(g_help_calls, 1);
  EXPECT_EQ(g_help_file, "KS");
  EXPECT_EQ(e.st.help_topic, 7);  // the viewer's topic is kept for next time
  EXPECT_EQ(result.text, "XYCD");
  EXPECT_EQ(result.key, "\r");
}

TEST(LineEdit, StartsAtTheTextCursorWhenRowAndColumnAreZero) {
  ScriptedSession s;
  state::SharedState st;
  // With row and column 0 the field begins where the text cursor stands, here row 5, column 7.
  console::SETCURSOR(5, 7);
  s.term().type("Q").key(keys::kEnter);
  const auto result = toolkit::LINEEDIT(st, "AB", 0, 0, kText, kCursor);
  EXPECT_EQ(result.text, "QB");
  EXPECT_EQ(ScriptedSession::text(5, 7, 2), "QB");
  EXPECT_EQ(ScriptedSession::attr(5, 7), kText);
}

TEST(LineEdit, NormalCursorShapeFollowsTheCursorColour) {
  for (auto [cursor_attr, shape_top] : {std::pair{0x07, 0}, std::pair{0x70, 3}}) {
    // A plain copy for the lambda below, since lambdas could not capture structured bindings until
    // C++20.
    const int first_line = shape_top;
    ScriptedSession s;
    state::SharedState st;
    s.term().then([first_line] {
      EXPECT_EQ(console::cursor().first_line, first_line);
      EXPECT_EQ(console::cursor().last_line, 7);
      EXPECT_TRUE(console::cursor().visible);
    });
    s.term().key(keys::kEnter);
    toolkit::LINEEDIT(st, "AB", kRow, kCol, kText, cursor_attr);
  }
}

}  // namespace
