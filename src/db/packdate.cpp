// PACKDATE: the stored date (year, month, day bytes) of an MM/DD/YY text.
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "base/control.h"
#include "base/run_errors.h"
#include "db/records.h"

namespace db {
namespace {

// The number a short text reads as: blanks ignored, an optional sign, digits with an
// optional decimal point; anything else ends it, and no number reads as 0.
double number_of(std::string_view text) {
  std::string cleaned;
  for (char c : text) {
    if (c != ' ') cleaned.push_back(c);
  }
  std::size_t i = 0;
  std::string number;
  if (i < cleaned.size() && (cleaned[i] == '-' || cleaned[i] == '+'))
    number.push_back(cleaned[i++]);
  bool point = false;
  for (; i < cleaned.size(); ++i) {
    char c = cleaned[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      number.push_back(c);
    } else if (c == '.' && !point) {
      point = true;
      number.push_back(c);
    } else {
      break;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

// One part of the date, taken to the nearest integer (halves to even), as a byte.
char date_byte(std::string_view part) {
  double rounded = std::nearbyint(number_of(part));
  if (rounded < 0 || rounded > 255) throw base::RuntimeError{base::kErrIllegalFunctionCall};
  return static_cast<char>(static_cast<int>(rounded));
}

std::string_view part(std::string_view text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string_view{};
}

}  // namespace

// Month from characters 1-2, day from 4-5, year from the last two.
std::string PACKDATE(std::string_view text) {
  std::string_view year = text.size() > 2 ? text.substr(text.size() - 2) : text;
  std::string stored;
  stored.push_back(date_byte(year));
  stored.push_back(date_byte(part(text, 0, 2)));
  stored.push_back(date_byte(part(text, 3, 2)));
  return stored;
}

}  // namespace db
