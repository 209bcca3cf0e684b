// The job prompts: where they write, what they return, and when they leave the job.

#include "toolkit/prompts.h"

#include <gtest/gtest.h>

#include "base/control.h"
#include "console/cursor.h"
#include "console/pc_keys.h"
#include "support/session.h"

namespace {

namespace keys = console::keys;
using testing_support::ScriptedSession;

// `term` refers into `session`, so `session` must stay declared before it.
class Prompts : public ::testing::Test {
 protected:
  ScriptedSession session;
  console::ScriptedTerminal& term = session.term();
  state::SharedState s;
};

TEST_F(Prompts, AsklineEditsRightAfterThePrompt) {
  console::SETCURSOR(5, 1);
  s.prompt = " Print List of FIELD'S to Printer? (Y or N): ";
  s.initial = "N";
  term.then([&] {
    // The prompt fills columns 1 to 45, which puts the edited text at column 46.
    EXPECT_EQ(ScriptedSession::text(5, 1, 45), s.prompt);
    EXPECT_EQ(ScriptedSession::attr(5, 1), s.attr.normal);
    EXPECT_EQ(ScriptedSession::text(5, 46, 1), "N");
  });
  term.type("Y").key(keys::kEnter);
  toolkit::ASKLINE(s);
  EXPECT_EQ(s.result, "Y");
  EXPECT_EQ(s.ending_key, "\r");
  EXPECT_EQ(ScriptedSession::text(5, 46, 1), "Y");
}

TEST_F(Prompts, AsklineRefusesOtherEndingKeysAndStartsAgainFromTheInitialText) {
  console::SETCURSOR(7, 2);
  s.prompt = "Which FIELD to GLOBAL CHANGE ";
  s.initial = "00";
  // Up ends the edit but is not accepted as an answer: the bell sounds, the typed "12" is dropped
  // and the edit starts again from "00".
  term.type("12").ext(keys::kUp);
  int bells_before = 0;
  term.then([&] {
    bells_before = term.bells();
    // 29 characters of prompt from column 2 place the field at column 31.
    EXPECT_EQ(ScriptedSession::text(7, 31, 2), "00");
  });
  term.key(keys::kEnter);
  // Read before ASKLINE runs the script, so the later count can only be higher if the refused key
  // rang the bell.
  const int bells_at_start = term.bells();
  toolkit::ASKLINE(s);
  EXPECT_GT(bells_before, bells_at_start);
  EXPECT_EQ(s.result, "00");
}

TEST_F(Prompts, AsklineOfBlanksGivesTheEmptyText) {
  s.initial = "     ";
  term.key(keys::kEnter);
  toolkit::ASKLINE(s);
  EXPECT_EQ(s.result, "");
}

TEST_F(Prompts, AsklineLeavesForTheMenuOnEscAndRightClick) {
  s.initial = "AB";
  term.key(keys::kEsc);
  EXPECT_THROW(toolkit::ASKLINE(s), base::BackToMenu);
  // Button 2, the right one, leaves the prompt just as Esc does.
  term.click(2, 3, 3);
  EXPECT_THROW(toolkit::ASKLINE(s), base::BackToMenu);
}

TEST_F(Prompts, AsklineWithoutPromptClearsItAndEditsAtTheCursor) {
  console::SETCURSOR(9, 31);
  s.prompt = "left over";
  s.initial = "00";
  term.type("07").key(keys::kEnter);
  toolkit::ASKLINE_NOPROMPT(s);
  EXPECT_EQ(s.prompt, "");
  EXPECT_EQ(s.result, "07");
  EXPECT_EQ(ScriptedSession::text(9, 31, 2), "07");
  // The old prompt must be cleared without being drawn, so the columns before the field stay
  // blank.
  EXPECT_EQ(ScriptedSession::text(9, 1, 30), std::string(30, ' '));
}

TEST_F(Prompts, CheckstopShowsTheHintAndReturnsWhenNothingWaits) {
  // Nothing is queued here, so the call has to come back without waiting for a key.
  toolkit::CHECKSTOP(s);
  EXPECT_EQ(ScriptedSession::text(21, 21, 37), " Press `ESC' to STOP Current Process ");
  EXPECT_EQ(ScriptedSession::attr(21, 21), s.attr.reverse);
  term.type("x");
  toolkit::CHECKSTOP(s);  // any other key goes on
}

TEST_F(Prompts, CheckstopLeavesOnEscOrRightClick) {
  term.key(keys::kEsc);
  EXPECT_THROW(toolkit::CHECKSTOP(s), base::BackToMenu);
  term.click(2, 10, 10);
  EXPECT_THROW(toolkit::CHECKSTOP(s), base::BackToMenu);
}

TEST_F(Prompts, AnykeyWritesOnTheNextLineAtColumnTwenty) {
  // Foreground 7 on background 1 gives the attribute 0x17 expected below: the message uses the
  // current text colours.
  console::SETTEXTCOLOR(7, 1);
  console::SETCURSOR(10, 5);
  // A left click counts as a key. The message goes from row 10 to row 11, and to column 20
  // whatever the old column was.
  term.click(0, 4, 4);
  toolkit::ANYKEY(s);
  EXPECT_EQ(ScriptedSession::text(11, 20, 40), "Press any KEY to Continue or ESC to Exit");
  EXPECT_EQ(ScriptedSession::attr(11, 20), 0x17);
}

TEST_F(Prompts, AnykeyLeavesOnEscOrRightClickOnly) {
  term.type("q");
  toolkit::ANYKEY(s);
  term.key(keys::kEsc);
  EXPECT_THROW(toolkit::ANYKEY(s), base::BackToMenu);
  term.click(2, 4, 4);
  EXPECT_THROW(toolkit::ANYKEY(s), base::BackToMenu);
}

}  // namespace
