// Dates between month, day and year numbers and their MM/DD/YY text.

#include "base/dates.h"

namespace base {
namespace {

// Writes the last two decimal digits of the value at text[at], text[at + 1].
void put_two_digits(std::string& text, std::size_t at, int value) {
  const int v = (value % 100 + 100) % 100;
  text[at] = static_cast<char>('0' + v / 10);
  text[at + 1] = static_cast<char>('0' + v % 10);
}

// The number the digits text[from..from + count - 1] stand for; each character counts
// as its code minus 48, and characters past the end as 0.
int digits_at(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t k = from; k < from + count; ++k) {
    value = value * 10 + (k < text.size() ? static_cast<unsigned char>(text[k]) - 48 : 0);
  }
  return value;
}

}  // namespace

// Writes month, day and year as a text date over the start of the text.
void MAKEDATE(int month, int day, int year, std::string& text) {
  if (text.size() < 8) return;
  put_two_digits(text, 0, month);
  text[2] = '/';
  put_two_digits(text, 3, day);
  text[5] = '/';
  if (text.size() >= 10) {
    const int full_year = year <= 100 ? year + 1900 : year;
    put_two_digits(text, 6, full_year / 100);
    put_two_digits(text, 8, full_year);
  } else {
    put_two_digits(text, 6, year);
  }
}

// Reads the numbers of a text date back; two-digit years are in the 1900s.
Date READDATE(std::string_view text) {
  Date date{digits_at(text, 0, 2), digits_at(text, 3, 2),
            digits_at(text, 6, text.size() == 10 ? 4 : 2)};
  if (date.year <= 1900) date.year += 1900;
  return date;
}

}  // namespace base
