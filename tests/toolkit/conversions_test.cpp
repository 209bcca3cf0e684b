/*
 * Checks three text conversions against tables of inputs and expected texts: stored dates to text,
 * numbers laid out by a picture, and the stripping of both ends of a string. The first two return
 * their text, while STRIP changes its argument in place.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "toolkit/datestr.h"
#include "toolkit/numform.h"
#include "toolkit/strip.h"

namespace {

// Three raw bytes in the order year, month, day, whereas the text puts the month first. Year 103
// shows as its last two digits, 03.
std::string stored(int year, int month, int day) {
  return {static_cast<char>(year), static_cast<char>(month), static_cast<char>(day)};
}

TEST(DateStr, StoredDatesAndTheEmptyDate) {
  struct Case {
    std::string date;
    const char* text;
  };
  const Case cases[] = {
      {stored(0, 0, 0), "MO/DY/YR"},    {stored(94, 7, 4), "07/04/94"},
      {stored(100, 0, 0), "00/00/00"},  // not the empty date
      {stored(0, 1, 2), "01/02/00"},    {stored(103, 12, 31), "12/31/03"},
      {stored(99, 99, 99), "99/99/99"},
  };
  for (const Case& c : cases) EXPECT_EQ(toolkit::DATESTR(c.date), c.text);
}

TEST(NumForm, Pictures) {
  struct Case {
    const char* picture;
    double value;
    const char* text;
  };
  // A leading % marks a number wider than its picture: "##" has two positions, so 123 comes out
  // whole as "%123" and is not cut.
  const Case cases[] = {
      {"$###.##", 12.5, "$ 12.50"},
      {"#.###", 0.3333, "0.333"},
      {"###", 7, "  7"},
      {"#,.###", 0.5, " 0.500"},
      {"$#####,.##", 1234.5, "$ 1,234.50"},
      {"##", 123, "%123"},
      {"$###.##", -5, "$ -5.00"},
      {"###.###", -12.3456, "-12.346"},  // the sign takes a position
      {"###.###", -123.4, "%-123.400"},
      {"#.##", -0.5, "-.50"},  // no position left for the 0
      {"#.##", 0.999, "1.00"},
      {"##", 2.5, " 3"},  // halves round away from zero
      {"##", -2.5, "-3"},
      {"##", -0.4, " 0"},  // rounds to zero: no sign
      {"#####", 0, "    0"},
      {"#,.###", 1234567, "%1,234,567.000"},
      {"$####.##", 99999.999, "%$100000.00"},
      {"$#####,.##", -1234.5, "$-1,234.50"},
  };
  for (Case c : cases)
    EXPECT_EQ(toolkit::NUMFORM(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

TEST(NumForm, NumbersFromDamagedFieldsAreMarked) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(toolkit::NUMFORM("####.####", std::numeric_limits<double>::quiet_NaN()), "%NAN");
  EXPECT_EQ(toolkit::NUMFORM("$####.##", inf), "%$INF");
  EXPECT_EQ(toolkit::NUMFORM("#####", -inf), "%-INF");
}

TEST(Strip, BothEnds) {
  struct Case {
    std::string text;
    std::string stripped;
  };
  // The explicit lengths keep the leading NUL, which would otherwise end the string before its
  // first character.
  const Case cases[] = {
      {std::string("\0  ABC\t  ", 9), "ABC"},
      {" A B ", "A B"},
      {"\x81\xFF ", "\x81\xFF"},  // characters above 127 stay
      {std::string("\0\x1F \t", 4), ""},
      {"", ""},
  };
  for (Case c : cases) {
    toolkit::STRIP(c.text);
    EXPECT_EQ(c.text, c.stripped);
  }
}

}  // namespace
