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
  EXPECT_EQ(console::WAITKEY(1), (KeyEvent{0, 0, 0, 0, 1}));
}

TEST(Waitkey, EnterCollectsPendingClick) {
  ScriptedSession s;
  s.term().click(0);
  EXPECT_EQ(console::POLLKEY(0), KeyEvent{});  // the press stays counted
  s.term().key(13);
  EXPECT_EQ(console::WAITKEY(1), (KeyEvent{13, 0, 1, 0, 0}));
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

TEST(Mouse, MotionMovesVirtualPositionByDelta) {
  ScriptedSession s;
  EXPECT_EQ(console::MOUSEINIT(), 3);
  console::MOUSEMOVE(10, 10);
  s.term().move(5, 5).move(6, 8);
  console::POLLKEY(1);
  auto at = console::MOUSEWHERE();
  EXPECT_EQ(at.row, 11);
  EXPECT_EQ(at.col, 13);
}

TEST(Mouse, LimitConfines) {
  ScriptedSession s;
  console::MOUSEINIT();
  console::MOUSELIMIT(5, 5, 10, 20);
  console::MOUSEMOVE(10, 20);
  s.term().move(1, 1).move(20, 70);
  console::POLLKEY(1);
  auto at = console::MOUSEWHERE();
  EXPECT_EQ(at.row, 10);
  EXPECT_EQ(at.col, 20);
}

TEST(Mouse, MoveOutsideTheLimitsStopsAtTheirEdge) {
  ScriptedSession s;
  console::MOUSEINIT();
  console::MOUSELIMIT(5, 5, 10, 20);
  console::MOUSEMOVE(2, 30);
  EXPECT_EQ(console::MOUSEWHERE().row, 5);
  EXPECT_EQ(console::MOUSEWHERE().col, 20);
}

TEST(Mouse, InitResetsTheDriverAndKeepsFollowingThePointer) {
  ScriptedSession s;
  console::MOUSEINIT();
  console::MOUSELIMIT(5, 5, 10, 20);
  s.term().move(5, 5).click(0);
  console::POLLKEY(0);  // the press stays counted
  console::MOUSEINIT();
  // Centre of the screen, no presses, limits back to the whole screen.
  EXPECT_EQ(console::MOUSEWHERE().row, 13);
  EXPECT_EQ(console::MOUSEWHERE().col, 41);
  EXPECT_EQ(console::POLLKEY(1), KeyEvent{});
  s.term().move(6, 7);
  console::POLLKEY(1);  // the first motion after the reset moves the mouse too
  EXPECT_EQ(console::MOUSEWHERE().row, 14);
  EXPECT_EQ(console::MOUSEWHERE().col, 43);
  console::MOUSEMOVE(25, 80);
  EXPECT_EQ(console::MOUSEWHERE().row, 25);
  EXPECT_EQ(console::MOUSEWHERE().col, 80);
}

TEST(Mouse, LimitsGivenTheWrongWayRoundAreTakenTheRightWay) {
  ScriptedSession s;
  console::MOUSEINIT();
  console::MOUSELIMIT(10, 20, 5, 5);
  console::MOUSEMOVE(1, 1);
  EXPECT_EQ(console::MOUSEWHERE().row, 5);
  EXPECT_EQ(console::MOUSEWHERE().col, 5);
  console::MOUSEMOVE(25, 80);
  EXPECT_EQ(console::MOUSEWHERE().row, 10);
  EXPECT_EQ(console::MOUSEWHERE().col, 20);
}

TEST(Mouse, NoMouseTerminalReportsNoButtons) {
  ScriptedSession s(false);
  EXPECT_EQ(console::MOUSEINIT(), 0);
}

}  // namespace

namespace {

TEST(Waitinput, ReturnsOnMotionAndEndsWithTheScript) {
  testing_support::ScriptedSession s;
  console::MOUSEINIT();
  console::MOUSEMOVE(5, 5);
  s.term().move(3, 3).then([] {}).move(4, 3);
  console::WAITINPUT();  // the first motion only sets the reference point
  console::WAITINPUT();
  EXPECT_EQ(console::MOUSEWHERE().row, 6);
  EXPECT_THROW(console::WAITINPUT(), base::TerminalClosed);
}

}  // namespace
