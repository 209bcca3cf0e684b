// Number texts of the job screens and numbers read from typed or stored text.

#include "toolkit/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/control.h"

namespace {

// A number that is not negative gets a blank where the minus sign would stand, so 7 becomes " 7".
// The smallest int is tried because its negation does not fit an int. printed_number adds a blank
// after the number as well.
TEST(NumberText, IntegersCarryASignPlace) {
  EXPECT_EQ(toolkit::number_text(7), " 7");
  EXPECT_EQ(toolkit::number_text(-12), "-12");
  EXPECT_EQ(toolkit::number_text(std::numeric_limits<int>::min()), "-2147483648");
  EXPECT_EQ(toolkit::printed_number(0), " 0 ");
}

TEST(NumberText, RealsAreShortestWithoutLeadingZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{45.0, " 45"},   {37.5, " 37.5"}, {0.5, " .5"}, {0.0, " 0"},
               {-0.25, "-.25"}, {-10.0, "-10"},  {0.1, " .1"}, {123.45, " 123.45"}};
  for (const auto& c : cases) EXPECT_EQ(toolkit::real_text(c.value), c.text) << c.value;
}

// Reading stops at the first character that cannot continue the number, so "1A" gives 1 and "3E"
// gives 3, its exponent having no digits. D marks an exponent just as E does: "2D1" is 20. A
// number too small for a double becomes 0 and raises nothing.
TEST(NumberText, ReadsTheLeadingNumberOfATextAndZeroOtherwise) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"35.00", 35.0}, {"  7", 7.0}, {"7 ", 7.0}, {"-10", -10.0}, {"", 0.0},
               {"  ", 0.0},     {"AB", 0.0},  {"1A", 1.0}, {".5", 0.5},    {"1E2", 100.0},
               {"2D1", 20.0},   {"3E", 3.0},  {"-", 0.0},  {"+4", 4.0},    {"1E-999", 0.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(toolkit::read_number(c.text), c.value) << c.text;
}

TEST(NumberText, ANumberTooLargeForADoubleIsAnOverflow) {
  for (const char* text : {"1E999", "-1E400", "1D+999", "9E9999"}) {
    try {
      // The result is dropped on purpose: reaching the next line already means that no error was
      // thrown.
      toolkit::read_number(text);
      ADD_FAILURE() << text << ": no run-time error";
    } catch (const base::RuntimeError& e) {
      EXPECT_EQ(e.number, 6) << text;
    }
  }
}

TEST(NumberText, WholeNumbersRoundHalvesToEvenAndOverflowIsAnError) {
  // Both halves end on the even 8: 7.5 goes up and 8.5 goes down.
  EXPECT_EQ(toolkit::read_whole_number("7.5"), 8);
  EXPECT_EQ(toolkit::read_whole_number("8.5"), 8);
  EXPECT_EQ(toolkit::read_whole_number("-2.6"), -3);
  EXPECT_EQ(toolkit::read_whole_number("32767"), 32767);
  try {
    // 40000 would fit an int, but the accepted range stops at 32767, as for a 16-bit integer.
    toolkit::read_whole_number("40000");
    ADD_FAILURE() << "no run-time error";
  } catch (const base::RuntimeError& e) {
    EXPECT_EQ(e.number, 6);
  }
}

}  // namespace
