// Numbers laid out by numeric pictures.

#include "toolkit/numform.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace toolkit {
namespace {

struct Picture {
  bool dollar = false;
  int positions = 0;  // digit positions left of the point, a "," counting as one
  bool grouped = false;
  bool point = false;
  int decimals = 0;
};

Picture parse(std::string_view picture) {
  Picture p;
  std::size_t k = 0;
  if (!picture.empty() && picture[0] == '$') {
    p.dollar = true;
    k = 1;
  }
  for (; k < picture.size(); ++k) {
    const char ch = picture[k];
    if (ch == '.' && !p.point) {
      p.point = true;
    } else if (ch == '#') {
      (p.point ? p.decimals : p.positions) += 1;
    } else if (ch == ',' && !p.point) {
      p.grouped = true;
      p.positions += 1;
    }
  }
  return p;
}

// The rounded magnitude as integer and decimal digits, and whether it is below zero.
struct Digits {
  bool negative = false;
  std::string whole;
  std::string fraction;
};

Digits round_to(double value, int decimals) {
  Digits d;
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::round(std::fabs(value) * scale);  // halves away from zero
  std::string text;
  if (scaled < 9.0e15) {
    const auto units = static_cast<std::int64_t>(scaled);
    text = std::to_string(units);
    if (static_cast<int>(text.size()) <= decimals) text.insert(0, decimals + 1 - text.size(), '0');
    d.negative = value < 0 && units != 0;
  } else {
    // Beyond exact integers: let printf do the rounding.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    text = buffer;
    text.erase(text.find('.') == std::string::npos ? text.size() : text.find('.'), 1);
    d.negative = value < 0;
  }
  d.whole = text.substr(0, text.size() - decimals);
  d.fraction = text.substr(text.size() - decimals);
  return d;
}

std::string with_commas(const std::string& digits) {
  std::string out;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

}  // namespace

// The value through the picture: right-aligned digits, the sign before the first of
// them, zero-padded decimals; a number too wide for the picture comes out in full
// behind a "%".
std::string NUMFORM(std::string_view picture, double value) {
  const Picture p = parse(picture);
  // A damaged number field can hold an infinity or not-a-number: mark it, never lay it out.
  if (!std::isfinite(value)) {
    const std::string what = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    return "%" + std::string(p.dollar ? "$" : "") + what;
  }
  const Digits d = round_to(value, p.decimals);
  std::string whole = p.grouped ? with_commas(d.whole) : d.whole;
  const std::string sign = d.negative ? "-" : "";
  // A number below 1 shows its 0 only where a position is left for it.
  if (d.whole == "0" && static_cast<int>(sign.size() + whole.size()) > p.positions &&
      static_cast<int>(sign.size()) <= p.positions) {
    whole.clear();
  }
  const int needed = static_cast<int>(sign.size() + whole.size());
  const std::string dollar = p.dollar ? "$" : "";
  const std::string fraction = p.point ? "." + d.fraction : "";
  // The overflow mark stands in front of the whole formatted number, "$" included.
  if (needed > p.positions) {
    return "%" + dollar + sign + (p.grouped ? with_commas(d.whole) : d.whole) + fraction;
  }
  return dollar + std::string(p.positions - needed, ' ') + sign + whole + fraction;
}

}  // namespace toolkit
