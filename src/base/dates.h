#pragma once
// Dates as MM/DD/YY (or MM/DD/YYYY) text and back.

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

}  // namespace base
