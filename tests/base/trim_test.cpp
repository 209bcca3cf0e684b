#include "base/trim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Trim, ModesMoveKeptCharactersToTheFront) {
  struct Case {
    std::string text;
    int mode;
    int length;
    std::string front;
  };
  const Case cases[] = {
      {"  AB  ", 3, 2, "AB"},
      {"  AB  ", 2, 4, "  AB"},
      {"  AB  ", 1, 4, "AB  "},
      {"  AB  ", 0, 6, "  AB  "},
      {std::string("\0\t A\x80 \x01", 7), 3, 2, "A\x80"},  // codes above 32 stay
      {"   ", 3, 0, ""},
      {"", 3, 0, ""},
  };
  for (Case c : cases) {
    const std::size_t before = c.text.size();
    const int n = base::TRIM(c.text, c.mode);
    EXPECT_EQ(n, c.length) << c.mode;
    EXPECT_EQ(c.text.size(), before);
    EXPECT_EQ(c.text.substr(0, n), c.front) << c.mode;
  }
}

}  // namespace
