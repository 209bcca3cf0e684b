#pragma once
// Dates as MM/DD/YY (or MM/DD/YYYY) text and back.

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Writes the date into the first 8 characters of the text (10 when it has 10 or more,
// with a four-digit year; a year up to 100 gets 1900 added). Shorter texts are left alone;
// characters beyond the date keep their contents.
void MAKEDATE(int month, int day, int year, std::string& text);

struct Date {
  int month = 0;
  int day = 0;
  int year = 0;
};

// Reads month, day and year from a text date; a year up to 1900 gets 1900 added.
// A text of exactly 10 characters has a four-digit year.
Date READDATE(std::string_view text);

// Whether month and day name a day of the calendar in the year within its century; a
// year divisible by four is a leap year (1900 lies outside what the records hold).
bool is_calendar_day(const Date& date);

// A date as typed: month, day and year of one or two digits each, split by "/" or "-"
// (3/15/95, 03-15-95). Nothing comes back unless it names a day of the calendar; the
// year is within its century, and one divisible by four is a leap year.
std::optional<Date> read_typed_date(std::string_view text);

}  // namespace base
