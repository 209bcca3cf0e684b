// Frames on their way to an ANSI terminal: looks sent only where a character needs
// them, naming only what changed, and carried from one frame to the next.

#include "console/frame_filter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using console::FrameFilter;

// One run of a single filter: frames[i] goes in and sent[i] must come out, so both lists have the
// same length.
struct Case {
  const char* what;
  std::vector<std::string> frames;  // the library's, one after the other
  std::vector<std::string> sent;    // what goes to the terminal for each
};

// The library ends every frame with this reset of colours and attributes.
#define RESET "\x1b[39;49m\x1b(B\x1b[m"

// In the case of the attribute switched off, X goes out with blink as 0;5;31;44. Once blink is
// gone, Y gets 0;31;44: the leading 0 clears everything, so both colours must be named again. The
// character set was not changed for the terminal, so no second selection is sent. Splitting "\x1b"
// "7" keeps the digit from being read as part of the hex escape.
const Case kCases[] = {
    {"a look not known yet is sent whole, with the character set",
     {"\x1b[2;3H\x1b[37m\x1b[40mAB" RESET},
     {"\x1b[2;3H\x1b(B\x1b[0;37;40mAB"}},
    {"the look a frame ends with serves the next frame's first character",
     {"\x1b[37m\x1b[40mA" RESET, "\x1b[5;1H\x1b[37m\x1b[40mB" RESET},
     {"\x1b(B\x1b[0;37;40mA", "\x1b[5;1HB"}},
    {"only the half of a colour pair that changed is named",
     {"\x1b[37m\x1b[40mR\x1b[93m\x1b[40mQ\x1b[37m\x1b[40mx\x1b[30m\x1b[43m y"},
     {"\x1b(B\x1b[0;37;40mR\x1b[93mQ\x1b[37mx\x1b[30;43m y"}},
    {"an attribute switched off starts again from a reset",
     {"\x1b[5m\x1b[31m\x1b[44mX\x1b(B\x1b[m\x1b[31m\x1b[44mY"},
     {"\x1b(B\x1b[0;5;31;44mX\x1b[0;31;44mY"}},
    {"an erase gets the background it paints with; cursor motion waits",
     {"\x1b[30m\x1b[43mA" RESET, "\x1b[3;1H\x1b[K\x1b[2d\x1b[G\x1b[37m\x1b[44mB"},
     {"\x1b(B\x1b[0;30;43mA", "\x1b[3;1H\x1b[39;49m\x1b[K\x1b[2d\x1b[G\x1b[37;44mB"}},
    {"line drawing is selected when a character needs it and stays selected",
     {"\x1b[37m\x1b[40m\x1b(0qq\x1b(B" RESET, "\x1b(0\x1b[37m\x1b[40mq" RESET, "\x1b[37m\x1b[40mA"},
     {"\x1b(0\x1b[0;37;40mqq", "q", "\x1b(BA"}},
    {"bright and palette colours in their shortest forms",
     {"\x1b[38;5;12m\x1b[48;5;9mA\x1b[38;5;200mB\x1b[100mC"},
     {"\x1b(B\x1b[0;94;101mA\x1b[38;5;200mB\x1b[100mC"}},
    {"a change not understood passes as it is until a reset",
     {"\x1b[31mA\x1b[38;2;1;2;3mB\x1b[44mC\x1b[mD\x1b[32mE"},
     {"\x1b(B\x1b[0;31mA\x1b[38;2;1;2;3mB\x1b[44mC\x1b[mD\x1b[32mE"}},
    {"a frame cut short inside a sequence is passed on and the look forgotten",
     {"\x1b[31mA\x1b[3", "\x1b[31mB"},
     {"\x1b(B\x1b[0;31mA\x1b[3", "\x1b(B\x1b[0;31mB"}},
    {"restoring the cursor restores an older look",
     {"\x1b[31mA\x1b" "7\x1b[32mB\x1b" "8C"},
     {"\x1b(B\x1b[0;31mA\x1b" "7\x1b[32mB\x1b" "8\x1b(B\x1b[0;32mC"}},
    {"an empty frame sends nothing, and modes and strings pass at once",
     {"", "\x1b[?25l\x1b]0;t\a\x1b=\r\b"},
     {"", "\x1b[?25l\x1b]0;t\a\x1b=\r\b"}},
};

TEST(FrameFilter, SendsEachLookOnlyWhereACharacterNeedsIt) {
  for (const Case& c : kCases) {
    // A new filter for each case starts with no known look, so no case depends on the ones before
    // it.
    FrameFilter filter;
    // The loop indexes both lists by i, so a length mismatch has to stop the test here.
    ASSERT_EQ(c.frames.size(), c.sent.size()) << c.what;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_EQ(filter.filter(c.frames[i]), c.sent[i]) << c.what << ", frame " << i + 1;
    }
  }
}

TEST(FrameFilter, AfterSomeoneElseWroteTheWholeLookIsSentAgain) {
  FrameFilter filter;
  EXPECT_EQ(filter.filter("\x1b[31m\x1b[44mA"), "\x1b(B\x1b[0;31;44mA");
  // The frame names no look, and the one A was sent with still holds, so B goes out bare.
  EXPECT_EQ(filter.filter("B"), "B");
  // Forgetting drops what the terminal is thought to show, not the look the library last chose. C
  // therefore still gets 31;44, though its own frame names no colours.
  filter.forget();
  EXPECT_EQ(filter.filter("C"), "\x1b(B\x1b[0;31;44mC");
}

}  // namespace
