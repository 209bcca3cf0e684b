// The text form of a stored date.

#include "toolkit/datestr.h"

#include "base/dates.h"

namespace toolkit {
namespace {

int byte_at(std::string_view stored, std::size_t k) {
  return k < stored.size() ? static_cast<unsigned char>(stored[k]) : 0;
}

}  // namespace

// MM/DD/YY of the stored year-month-day bytes, or the placeholder for no date.
std::string DATESTR(std::string_view stored) {
  const int year = byte_at(stored, 0);
  const int month = byte_at(stored, 1);
  const int day = byte_at(stored, 2);
  if (year == 0 && month == 0 && day == 0) return "MO/DY/YR";
  std::string text(8, ' ');
  base::MAKEDATE(month, day, year % 100, text);
  return text;
}

}  // namespace toolkit
