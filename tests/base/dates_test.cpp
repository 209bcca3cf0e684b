#include "base/dates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MakeDate, TwoAndFourDigitYears) {
  struct Case {
    int month, day, year;
    std::string text, expected;
  };
  const Case cases[] = {
      {7, 4, 95, "________", "07/04/95"},
      {7, 4, 95, "__________", "07/04/1995"},
      {1, 2, 2003, "________", "01/02/03"},
      {1, 2, 2003, "__________", "01/02/2003"},
      {12, 31, 100, "__________", "12/31/2000"},  // up to 100 is in the 1900s
      {12, 31, 99, "________x", "12/31/99x"},     // 9 characters: two-digit year, rest kept
      {3, 9, 1987, "____________", "03/09/1987__"},
      {7, 4, 95, "_______", "_______"},  // too short: untouched
  };
  for (Case c : cases) {
    base::MAKEDATE(c.month, c.day, c.year, c.text);
    EXPECT_EQ(c.text, c.expected) << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(ReadDate, YearsAndSeparators) {
  struct Case {
    std::string text;
    int month, day, year;
  };
  const Case cases[] = {
      {"12/31/1999", 12, 31, 1999},
      {"12/31/99", 12, 31, 1999},
      {"12/31/99x", 12, 31, 1999},        // 9 characters: two-digit year
      {"07-04.1776", 7, 4, 1776 + 1900},  // separators skipped; at most 1900 gets 1900
      {"01/02/03", 1, 2, 1903},
      {"01/02/2003", 1, 2, 2003},
      {"01/02", 1, 2, 1900},  // missing digits count as 0
  };
  for (const Case& c : cases) {
    const base::Date d = base::READDATE(c.text);
    EXPECT_EQ(d.month, c.month) << c.text;
    EXPECT_EQ(d.day, c.day) << c.text;
    EXPECT_EQ(d.year, c.year) << c.text;
  }
}

}  // namespace
