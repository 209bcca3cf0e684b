#include "console/key_services.h"

#include <gtest/gtest.h>

#include <string>

#include "base/control.h"
#include "console/mouse.h"
#include "support/session.h"

namespace {

using console::KeyEvent;
using testing_support::ScriptedSession;

// A pasted text is no keys to a menu: refused with one bell a paste, the next typed key
// is the next key.
TEST(Pastes, AreRefusedWithOneBellWhereNoLineEditorIsOpen) {
  ScriptedSession s;
  s.term().paste("GZ\r").paste("Y\r").key('x');
  EXPECT_EQ(console::WAITKEY(0), (KeyEvent{'x', 0, 0, 0, 0}));
  EXPECT_EQ(s.term().bells(), 2);
}

// In a line editor the pasted characters are typed; its Enter, Tab and other keys, which
// would end the field and reach whatever comes next, are refused.
TEST(Pastes, TypeTheirCharactersIntoAnOpenLineEditorOnly) {
  ScriptedSession s;
  s.term().paste("AB\r\tC").key('\r');
  std::string got;
  {
    const console::PasteTarget editor;
    for (KeyEvent k = console::WAITKEY(0); k.ascii != '\r'; k = console::WAITKEY(0))
      got += static_cast<char>(k.ascii);
  }
  EXPECT_EQ(got, "ABC");
  EXPECT_EQ(s.term().bells(), 1);
  // The editor closed: pastes are refused again.
  s.term().paste("D").key('y');
  EXPECT_EQ(console::WAITKEY(0).ascii, 'y');
  EXPECT_EQ(s.term().bells(), 2);
}

TEST(Waitkey, MouseUseZeroIgnoresClicks) {
  ScriptedSession s;
  s.term().click(2).key(13);
  EXPECT_EQ(console::WAITKEY(0), (KeyEvent{13, 0, 0, 0, 0}));
}

TEST(Waitkey, RightClickWithMouseUse) {
  ScriptedSession s;
  s.term().click(2);
  EXPECT_EQ(console::WAITKEY(1), (KeyEvent{0, 0, 0, 0, 1, {1, 1}}));
}

TEST(Waitkey, EnterCollectsPendingClick) {
  ScriptedSession s;
  s.term().click(0);
  EXPECT_EQ(console::POLLKEY(0), KeyEvent{});  // the press stays counted
  s.term().key(13);
  EXPECT_EQ(console::WAITKEY(1), (KeyEvent{13, 0, 1, 0, 0, {1, 1}}));
  EXPECT_EQ(console::POLLKEY(1), (KeyEvent{}));
}

TEST(Waitkey, ExtendedKeyAndKeyText) {
  ScriptedSession s;
  s.term().ext(59);
  KeyEvent k = console::WAITKEY(1);
  EXPECT_TRUE(k.is_extended());
  EXPECT_EQ(console::key_text(k), std::string("\0;", 2));
}

TEST(Waitkey, EndOfScriptEndsTheRun) {
  ScriptedSession s;
  EXPECT_THROW(console::WAITKEY(1), base::TerminalClosed);
}

TEST(Pollkey, NothingPendingGivesZeros) {
  ScriptedSession s;
  EXPECT_EQ(console::POLLKEY(1), KeyEvent{});
}

TEST(Keybuffer, OldestKeyFirst) {
  ScriptedSession s;
  s.term().key('A').ext(72);
  EXPECT_EQ(console::KEYBUFFER(), "A");
  EXPECT_EQ(console::KEYBUFFER(), std::string("\0H", 2));
  EXPECT_EQ(console::KEYBUFFER(), "");
}

TEST(Mouse, ThePointerIsTheCellTheTerminalLastReported) {
  ScriptedSession s;
  EXPECT_EQ(console::MOUSEWHERE(), (console::MousePos{0, 0})) << "not shown yet";
  s.term().move(5, 5).move(20, 70);
  console::POLLKEY(1);
  EXPECT_EQ(console::MOUSEWHERE(), (console::MousePos{5, 5}));
  console::POLLKEY(1);
  EXPECT_EQ(console::MOUSEWHERE(), (console::MousePos{20, 70}));
}

// Each press comes with the cell it was made on; a pointer report waits for the keys
// before it, and what follows it for the next poll: a widget that reads one key a poll
// and then looks at the pointer sees keys, pointing and clicks in the order made.
TEST(Mouse, PollsKeepKeysPointingAndClicksInTheirOrder) {
  ScriptedSession s;
  s.term().key('a').key('b').move(3, 3).click(0, 2, 5).click(0, 6, 14).move(7, 7).key('c');
  EXPECT_EQ(console::POLLKEY(1), (KeyEvent{'a', 0, 0, 0, 0}));
  EXPECT_EQ(console::POLLKEY(1), (KeyEvent{'b', 0, 0, 0, 0}));
  EXPECT_EQ(console::MOUSEWHERE(), (console::MousePos{0, 0}));
  EXPECT_EQ(console::POLLKEY(1), KeyEvent{});
  EXPECT_EQ(console::MOUSEWHERE(), (console::MousePos{3, 3}));
  EXPECT_EQ(console::POLLKEY(1), (KeyEvent{0, 0, 1, 0, 0, {2, 5}}));
  EXPECT_EQ(console::POLLKEY(1), (KeyEvent{0, 0, 1, 0, 0, {6, 14}}));
  EXPECT_EQ(console::POLLKEY(1), KeyEvent{});
  EXPECT_EQ(console::MOUSEWHERE(), (console::MousePos{7, 7}));
  EXPECT_EQ(console::POLLKEY(1), (KeyEvent{'c', 0, 0, 0, 0}));
}

TEST(Mouse, InitForgetsThePressesAndLeavesThePointerWhereTheUserHasIt) {
  ScriptedSession s;
  s.term().move(5, 5).click(0);
  console::POLLKEY(0);
  console::POLLKEY(0);  // the press stays counted
  EXPECT_EQ(console::MOUSEINIT(), 3);
  EXPECT_EQ(console::POLLKEY(1), KeyEvent{});
  EXPECT_EQ(console::MOUSEWHERE(), (console::MousePos{5, 5}));
}

TEST(Mouse, NoMouseTerminalReportsNoButtons) {
  ScriptedSession s(false);
  EXPECT_EQ(console::MOUSEINIT(), 0);
}

}  // namespace

namespace {

// The event waited for is taken in by the next poll, after the keys before it.
TEST(Waitinput, ReturnsOnMotionLeavingItToTheNextPollAndEndsWithTheScript) {
  testing_support::ScriptedSession s;
  s.term().move(3, 3).then([] {}).move(4, 3).key('k');
  console::POLLKEY(1);
  console::WAITINPUT();
  EXPECT_EQ(console::MOUSEWHERE(), (console::MousePos{3, 3}));
  EXPECT_EQ(console::POLLKEY(1), KeyEvent{});
  EXPECT_EQ(console::MOUSEWHERE(), (console::MousePos{4, 3}));
  EXPECT_EQ(console::POLLKEY(1).ascii, 'k');
  EXPECT_THROW(console::WAITINPUT(), base::TerminalClosed);
}

}  // namespace
