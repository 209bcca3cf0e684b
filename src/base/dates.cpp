// Dates between month, day and year numbers and their MM/DD/YY text.

#include "base/dates.h"

#include <algorithm>
#include <vector>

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

// The number of one part of a typed date: one or two digits, else -1.
int typed_part(std::string_view part) {
  if (part.empty() || part.size() > 2) return -1;
  int value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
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

bool is_calendar_day(const Date& date) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.month < 1 || date.month > 12 || date.day < 1) return false;
  const bool leap_day = date.month == 2 && date.day == 29 && date.year % 4 == 0;
  return leap_day || date.day <= kDays[date.month - 1];
}

std::optional<Date> read_typed_date(std::string_view text) {
  std::vector<int> parts;
  for (;;) {
    const std::size_t end = text.find_first_of("/-");
    parts.push_back(typed_part(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (parts.size() != 3 || std::ranges::count(parts, -1) > 0) return std::nullopt;
  const Date date{parts[0], parts[1], parts[2]};
  if (!is_calendar_day(date)) return std::nullopt;
  return date;
}

}  // namespace base
