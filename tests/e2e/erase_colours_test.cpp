// The emulator shows erased cells as the terminal type would: in the pen's colour where
// the entry has background-colour erase, in the default colours where it has not, also
// when the control arrives cut in two.

#include "erase_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The background of the first cell of each row after the chunks, fed as they come;
// -1 for the default colour.
std::vector<int> backgrounds(bool bce, const std::vector<std::string>& chunks) {
  VTerm* vt = vterm_new(3, 10);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  e2e::EraseColours erase(bce);
  for (const std::string& chunk : chunks) erase.feed(vt, chunk);
  std::vector<int> rows;
  for (int row = 0; row < 3; ++row) {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row, 0}, &c);
    rows.push_back(VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? -1 : c.bg.indexed.idx);
  }
  vterm_free(vt);
  return rows;
}

TEST(EraseColours, ErasedCellsTakeThePenOnlyWhereTheEntrySaysSo) {
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<int> with_bce;
    std::vector<int> without;
  };
  const Case cases[] = {
      {"erase the line", {"\x1b[44m\x1b[2K"}, {4, -1, -1}, {-1, -1, -1}},
      {"erase the screen", {"\x1b[44m\x1b[2J"}, {4, 4, 4}, {-1, -1, -1}},
      {"erase characters", {"\x1b[2;1H\x1b[41m\x1b[3X"}, {-1, 1, -1}, {-1, -1, -1}},
      {"scroll up at the bottom", {"\x1b[3;1H\x1b[42m\n"}, {-1, -1, 2}, {-1, -1, -1}},
      {"insert a line", {"\x1b[43m\x1b[L"}, {3, -1, -1}, {-1, -1, -1}},
      {"a control cut in two", {"\x1b[44m\x1b", "[2", "J"}, {4, 4, 4}, {-1, -1, -1}},
      {"written text keeps its colour", {"\x1b[45mab\x1b[K"}, {5, -1, -1}, {5, -1, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(backgrounds(true, c.chunks), c.with_bce) << c.what;
    EXPECT_EQ(backgrounds(false, c.chunks), c.without) << c.what;
  }
}

TEST(EraseColours, TheEntryTellsWhetherErasingTakesThePen) {
  EXPECT_TRUE(e2e::entry_has_bce("xterm-256color"));
  EXPECT_TRUE(e2e::entry_has_bce("linux"));
  EXPECT_FALSE(e2e::entry_has_bce("tmux-256color"));
  EXPECT_FALSE(e2e::entry_has_bce("screen-256color"));
}

}  // namespace
