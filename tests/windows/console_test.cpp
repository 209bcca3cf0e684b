// The Windows console's key events and cells as the PC screen and keyboard have them.

#include <gtest/gtest.h>

#include "console/win32/console_cells.h"
#include "console/win32/console_keys.h"
#include "console/win32/console_mouse.h"

namespace {

using console::keytable::PcPair;

// Checks how Windows console records become PC terms: key events turn into pairs of ASCII and scan
// code, mouse records into events on a 1-based grid, and screen cells and cursor lines into
// console attributes and a size. The two builders fill the Win32 records by hand, so no real input
// is read. The key and cell tests convert one value at a time, while the mouse test feeds a single
// object a sequence of records in which a result can depend on earlier ones.
KEY_EVENT_RECORD key(WORD vk, WORD scan, wchar_t ch, DWORD state = 0, BOOL down = TRUE) {
  KEY_EVENT_RECORD k{};
  k.bKeyDown = down;
  k.wRepeatCount = 1;
  k.wVirtualKeyCode = vk;
  k.wVirtualScanCode = scan;
  k.uChar.UnicodeChar = ch;
  k.dwControlKeyState = state;
  return k;
}

// The scan code given back is not always the event's own: Shift-F1 goes in as 59 and comes out as
// 84, Alt-F10 goes from 68 to 113 and Ctrl-End from 79 to 117. Alt-X and Shift-Tab carry a
// character, yet must give ASCII 0.
TEST(ConsoleKeys, EventsGiveThePcPairs) {
  const struct {
    const char* what;
    KEY_EVENT_RECORD event;
    PcPair pair;
  } cases[] = {
      {"a", key('A', 30, L'a'), {97, 30}},
      {"Shift-A", key('A', 30, L'A', SHIFT_PRESSED), {65, 30}},
      {"Ctrl-A", key('A', 30, 1, LEFT_CTRL_PRESSED), {1, 30}},
      {"Alt-X", key('X', 45, L'x', LEFT_ALT_PRESSED), {0, 45}},
      {"Enter", key(VK_RETURN, 28, L'\r'), {13, 28}},
      {"Esc", key(VK_ESCAPE, 1, 27), {27, 1}},
      {"F1", key(VK_F1, 59, 0), {0, 59}},
      {"Shift-F1", key(VK_F1, 59, 0, SHIFT_PRESSED), {0, 84}},
      {"Alt-F10", key(VK_F10, 68, 0, LEFT_ALT_PRESSED), {0, 113}},
      {"Shift-Tab", key(VK_TAB, 15, L'\t', SHIFT_PRESSED), {0, 15}},
      {"Ctrl-End", key(VK_END, 79, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY), {0, 117}},
      {"Up", key(VK_UP, 72, 0, ENHANCED_KEY), {0, 72}},
      {"keypad 8 with Num Lock", key(VK_NUMPAD8, 72, L'8', NUMLOCK_ON), {56, 72}},
      {"AltGr character", key('Q', 16, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), {64, 16}},
      {"box drawing character", key(0, 0, L'\u2550'), {0xCD, 0}},
  };
  for (const auto& c : cases) {
    const auto pair = console::win32::pc_pair(c.event);
    // An empty result ends the test here, because the next check reads through the optional.
    ASSERT_TRUE(pair.has_value()) << c.what;
    EXPECT_EQ(*pair, c.pair) << c.what << ": " << pair->ascii << "/" << pair->scan;
  }
}

TEST(ConsoleKeys, ReleasesModifiersAndEmptyEventsGiveNothing) {
  EXPECT_FALSE(console::win32::pc_pair(key('A', 30, L'a', 0, FALSE)));
  EXPECT_FALSE(console::win32::pc_pair(key(VK_SHIFT, 42, 0, SHIFT_PRESSED)));
  EXPECT_FALSE(console::win32::pc_pair(key(VK_CONTROL, 29, 0, LEFT_CTRL_PRESSED)));
  EXPECT_FALSE(console::win32::pc_pair(key(0, 0, 0)));
  EXPECT_FALSE(console::win32::pc_pair(key(0, 0, L'\u20AC'))) << "no CP437 character";
}

// The position is 0-based, and the button bits tell which buttons are held, not which one changed.
// Flags of 0 mean that a button went down or up.
MOUSE_EVENT_RECORD mouse(SHORT x, SHORT y, DWORD buttons, DWORD flags = 0) {
  MOUSE_EVENT_RECORD m{};
  m.dwMousePosition = COORD{x, y};
  m.dwButtonState = buttons;
  m.dwEventFlags = flags;
  return m;
}

// The console reports the cell under the pointer, as a terminal does: a move is the
// cell (1-based), a button going down a press there, whatever the pointer did before.
TEST(ConsoleMouse, RecordsGiveThePointersCellAndThePressesMadeThere) {
  using Kind = console::InputEvent::Kind;
  constexpr DWORD kLeft = FROM_LEFT_1ST_BUTTON_PRESSED;
  constexpr DWORD kRight = RIGHTMOST_BUTTON_PRESSED;
  constexpr DWORD kMiddle = FROM_LEFT_2ND_BUTTON_PRESSED;
  // The order of the steps is part of the test. The right button counts as a new press only
  // because the left was already held, and the second move gives nothing only because the first
  // named the same cell. Where nothing is reported, the last four values are fillers that are not
  // compared.
  const struct {
    const char* what;
    MOUSE_EVENT_RECORD record;
    bool reported;
    Kind kind;
    int button, row, col;
  } steps[] = {
      {"a move to column 26 of row 2", mouse(25, 1, 0, MOUSE_MOVED), true, Kind::MouseMove, 0, 2,
       26},
      {"a move within that cell", mouse(25, 1, 0, MOUSE_MOVED), false, Kind::MouseMove, 0, 0, 0},
      {"the left button down there", mouse(25, 1, kLeft), true, Kind::MouseDown, 0, 2, 26},
      {"dragged to another cell", mouse(30, 6, kLeft, MOUSE_MOVED), true, Kind::MouseMove, 0, 7,
       31},
      {"released", mouse(30, 6, 0), false, Kind::MouseMove, 0, 0, 0},
      {"a double click", mouse(30, 6, kLeft, DOUBLE_CLICK), true, Kind::MouseDown, 0, 7, 31},
      {"the right button while the left is held", mouse(30, 6, kLeft | kRight), true,
       Kind::MouseDown, 2, 7, 31},
      {"all released", mouse(30, 6, 0), false, Kind::MouseMove, 0, 0, 0},
      {"the middle button", mouse(70, 20, kMiddle), true, Kind::MouseDown, 1, 21, 71},
      {"the wheel", mouse(10, 10, 0x00780000, MOUSE_WHEELED), false, Kind::MouseMove, 0, 0, 0},
      {"off the screen", mouse(120, 40, 0, MOUSE_MOVED), true, Kind::MouseMove, 0, 25, 80},
  };
  console::win32::ConsoleMouse console_mouse;
  for (const auto& step : steps) {
    const auto event = console_mouse.event_of(step.record);
    ASSERT_EQ(event.has_value(), step.reported) << step.what;
    if (!event) continue;
    EXPECT_EQ(event->kind, step.kind) << step.what;
    EXPECT_EQ(event->button, step.button) << step.what;
    EXPECT_EQ(event->row, step.row) << step.what;
    EXPECT_EQ(event->col, step.col) << step.what;
  }
}

// In 0x1E the low half, 14, is red 4, green 2 and intensity 8, and the high half is the blue
// background. With blink on, bit 7 is dropped, so 0xCF becomes 0x4F.
TEST(ConsoleCells, TheAttributeByteIsTheConsoleAttributeAndBit7DependsOnBlink) {
  const CHAR_INFO box = console::win32::console_cell({0xC9, 0x1E}, 0);
  EXPECT_EQ(box.Char.UnicodeChar, L'\u2554');
  EXPECT_EQ(box.Attributes,
            FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE);
  EXPECT_EQ(console::win32::console_cell({'A', 0xCF}, 0).Attributes, 0xCF) << "bright background";
  EXPECT_EQ(console::win32::console_cell({'A', 0xCF}, 1).Attributes, 0x4F) << "blink cannot show";
  EXPECT_EQ(console::win32::console_cell({0, 0x07}, 0).Char.UnicodeChar, L' ');
  EXPECT_EQ(console::win32::console_cell({1, 0x07}, 0).Char.UnicodeChar, L'\u263A');
}

TEST(ConsoleCells, CursorScanLinesAsAPercentage) {
  const auto size = [](int first, int last) {
    console::CursorState c;
    c.first_line = first;
    c.last_line = last;
    return console::win32::cursor_size(c);
  };
  EXPECT_EQ(size(6, 7), 25u) << "underline";
  EXPECT_EQ(size(0, 7), 100u) << "block";
  EXPECT_EQ(size(4, 7), 50u) << "half";
  EXPECT_EQ(size(7, 3), 12u) << "inverted: the first line only";
}

}  // namespace
