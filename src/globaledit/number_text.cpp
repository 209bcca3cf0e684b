// Numbers as the global edit shows and reads them.

#include "globaledit/number_text.h"

#include <cctype>
#include <cstdlib>

namespace globaledit {
namespace {

// Formats whole numbers with a leading blank or minus, and reads a number from the start of typed
// text. The reader first measures sign, digits, point and exponent itself, so that only that
// stretch is passed to strtod and whatever follows is ignored.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Length of the run of digits from position `at`.
std::size_t digits_from(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

}  // namespace

std::string number_text(int n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string printed_number(int n) { return number_text(n) + " "; }

double number_value(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  const std::size_t start = p;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  const std::size_t whole = digits_from(text, p);
  p += whole;
  std::size_t fraction = 0;
  if (p < text.size() && text[p] == '.') {
    fraction = digits_from(text, p + 1);
    p += 1 + fraction;
  }
  // A lone sign or point has no digits and counts as 0.
  if (whole == 0 && fraction == 0) return 0.0;
  // An exponent counts only when digits follow it.
  if (p < text.size() && (text[p] == 'E' || text[p] == 'e' || text[p] == 'D' || text[p] == 'd')) {
    std::size_t q = p + 1;
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
    // Without digits p stays before the letter, so "12E" reads as 12.
    if (const std::size_t exponent = digits_from(text, q); exponent > 0) p = q + exponent;
  }
  std::string number(text.substr(start, p - start));
  for (char& c : number) {
    // strtod does not take D as an exponent letter; 1D3 must become 1E3 to give 1000.
    if (c == 'D' || c == 'd') c = 'E';
  }
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace globaledit
