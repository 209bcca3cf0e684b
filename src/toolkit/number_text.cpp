// Number texts for the job screens, and reading numbers from text.

#include "toolkit/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/control.h"
#include "base/run_errors.h"

namespace toolkit {
namespace {

// Length of the run of decimal digits at the start of the text.
std::size_t digit_run(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return n;
}

// The longest prefix that reads as a decimal number: sign, digits, point, digits and
// an exponent ("E" or "D") only when digits follow it.
std::string numeric_prefix(std::string_view text) {
  std::size_t pos = 0;
  std::string out;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') out += '-';
    ++pos;
  }
  std::size_t whole = digit_run(text.substr(pos));
  out += text.substr(pos, whole);
  pos += whole;
  std::size_t fraction = 0;
  if (pos < text.size() && text[pos] == '.') {
    fraction = digit_run(text.substr(pos + 1));
    out += '.';
    out += text.substr(pos + 1, fraction);
    pos += 1 + fraction;
  }
  if (whole + fraction == 0) return "";
  if (pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    std::size_t exp_pos = pos + 1;
    std::string sign;
    if (exp_pos < text.size() && (text[exp_pos] == '+' || text[exp_pos] == '-')) {
      if (text[exp_pos] == '-') sign = "-";
      ++exp_pos;
    }
    std::size_t digits = digit_run(text.substr(exp_pos));
    if (digits > 0) out += "e" + sign + std::string(text.substr(exp_pos, digits));
  }
  return out;
}

// A number out of a double's range is too large unless its exponent is negative (too
// small, which reads as 0); without an exponent, a digit other than 0 before the point.
bool too_large(const std::string& prefix) {
  const std::size_t exponent = prefix.find('e');
  if (exponent != std::string::npos) return prefix[exponent + 1] != '-';
  return prefix.find_first_of("123456789") < prefix.find('.');
}

}  // namespace

// The digits of n after a blank or "-"; in long long, as the most negative int has no
// positive int and long is no wider than int on Windows.
std::string number_text(int n) {
  return (n < 0 ? "-" : " ") + std::to_string(std::abs(static_cast<long long>(n)));
}

// A number printed between texts keeps one blank after it.
std::string printed_number(int n) { return number_text(n) + " "; }

// Shortest round-trip digits in fixed notation, trimmed as the screens show them.
std::string real_text(double v) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  std::string digits = ec == std::errc{} ? std::string(buf, end) : std::string("0");
  if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
  return (v < 0 ? "-" : " ") + digits;
}

// Blanks before the number are skipped; text that does not start a number reads as 0.
double read_number(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0.0;
  std::string prefix = numeric_prefix(text.substr(start));
  if (prefix.empty()) return 0.0;
  double value = 0.0;
  const auto read = std::from_chars(prefix.data(), prefix.data() + prefix.size(), value);
  if (read.ec == std::errc::result_out_of_range && too_large(prefix)) {
    throw base::RuntimeError{base::kErrOverflow};
  }
  return value;
}

// Rounding to the nearest integer, ties to even, as a 16-bit whole number.
int read_whole_number(std::string_view text) {
  double rounded = std::nearbyint(read_number(text));
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw base::RuntimeError{base::kErrOverflow};
  return static_cast<int>(rounded);
}

}  // namespace toolkit
