// Field values as the export writes them, and typed values read back into fields.
#include "db/field_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "base/dates.h"
#include "db/records.h"
#include "db/specs.h"
#include "db/utf8_text.h"
#include "toolkit/datestr.h"
#include "toolkit/numform.h"

namespace db {
namespace {

// Turns stored field values into text and typed text back into stored values, choosing both ways
// by the field's type. read_value hands the typed text to one reader, which returns an empty
// string on success or the reason for a refusal. The readers write to a copy, and only a
// successful read reaches the caller's value. Both directions take the century from full_year, so
// a date typed with a four-digit year is refused when its two stored digits would come back as
// another year.
constexpr int kSmallestInteger = -32768;
constexpr int kLargestInteger = 32767;

std::string trailing_blanks_cut(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

int this_year() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// MM/DD/YYYY; no date is empty; bytes that are no date stay as the form shows them.
std::string date_text(std::string_view stored) {
  if (stored.size() < 3) return "";
  // Bytes of 128 and more would turn negative where char is signed and slip past the yy > 99 test,
  // so they are read as unsigned.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(stored[i]); };
  const int yy = byte(0);
  const int month = byte(1);
  const int day = byte(2);
  if (yy == 0 && month == 0 && day == 0) return "";
  // Only ranges are tested here, not the length of the month: the bytes 99, 2, 31 come out as
  // 02/31/1999.
  if (yy > 99 || month < 1 || month > 12 || day < 1 || day > 31) return toolkit::DATESTR(stored);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", month, day, full_year(yy));
  return text;
}

// The shortest decimal that reads back as the same double, never in exponent form.
std::string decimal_text(double value) {
  if (!std::isfinite(value)) return "";
  // Negative zero equals 0.0 too, and to_chars would write it as -0.
  if (value == 0.0) return "0";
  char text[400];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (ec != std::errc{}) return "";
  return std::string(text, end);
}

// A plain decimal as typed: a sign, a dollar sign, digits with one point; nothing
// else. The empty text is 0.
std::optional<double> typed_number(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return 0.0;
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The dollar sign comes after the sign: -$5 is read as -5, while $-5 is refused by the digit
  // test below.
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  // Keeps out commas, inner blanks and exponents, such as 1,000 or 1e3; the second search refuses
  // a lone point.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos ||
      text.find_first_of("0123456789") == std::string_view::npos) {
    return std::nullopt;
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::fixed);
  // from_chars stops at a second point, so 1.2.3 leaves characters over and is refused, as is a
  // value outside the range of a double.
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return negative ? -value : value;
}

// "" when the picture shows the value, else why not.
std::string fits_picture(const state::FieldSpec& field, double value) {
  if (!toolkit::NUMFORM(field.picture, value).starts_with('%')) return "";
  return "too big for the field (" + field.picture + ")";
}

std::string read_text(const state::FieldSpec& field, std::string_view typed,
                      state::FieldValue& value) {
  // The glyphs of the control codes are refused too: such a byte in a record is damage.
  std::string bad;
  std::optional<std::string> text = cp437_text(trailing_blanks_cut(typed), bad);
  const auto is_control = [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
  };
  if (std::ranges::any_of(bad, is_control) || (text && std::ranges::any_of(*text, is_control)))
    return "holds a control character";
  if (!text) {
    return bad.empty() ? std::string("not UTF-8 text")
                       : "holds " + bad + ", which the PC character set lacks";
  }
  // The length is counted after conversion, in single-byte characters: é takes two bytes in UTF-8
  // but one place in the field.
  if (static_cast<int>(text->size()) > field.length)
    return "longer than its " + std::to_string(field.length) + " characters";
  text->resize(static_cast<std::size_t>(field.length), ' ');
  value.raw = std::move(*text);
  return "";
}

// MM/DD/YY, or MM/DD/YYYY when YYYY is the year the two digits stand for.
std::string read_date(std::string_view typed, state::FieldValue& value) {
  std::string text(trimmed(typed));
  if (text.empty()) {
    // Three zero bytes are the stored form of no date, which date_text gives back as empty text.
    value.raw = std::string(3, '\0');
    return "";
  }
  const std::size_t last = text.find_last_of("/-");
  if (last != std::string::npos && text.size() - last - 1 == 4) {
    const std::string year = text.substr(last + 1);
    // Tested before stoi, which throws when the text does not begin with a number.
    if (year.find_first_not_of("0123456789") != std::string::npos) return "not a date (MM/DD/YY)";
    const int full = std::stoi(year);
    // 1985 passes, because 85 stands for 1985 until the year 2085; 1885 is refused, because its 85
    // would read back as 1985.
    if (full_year(full % 100) != full) {
      return "the year " + year + " cannot be kept: the file's two digits stand for " +
             std::to_string(full_year(full % 100));
    }
    text.erase(last + 1, 2);
  }
  const std::optional<base::Date> date = base::read_typed_date(text);
  if (!date) return "not a calendar date (MM/DD/YY)";
  value.raw = {static_cast<char>(date->year), static_cast<char>(date->month),
               static_cast<char>(date->day)};
  return "";
}

std::string read_real(const state::FieldSpec& field, std::string_view typed,
                      state::FieldValue& value) {
  const std::optional<double> number = typed_number(typed);
  if (!number) return "not a number";
  if (std::string why = fits_picture(field, *number); !why.empty()) return why;
  // The picture only decides whether the number fits; the stored value is not rounded to it.
  value.real = *number;
  return "";
}

std::string read_integer(const state::FieldSpec& field, std::string_view typed,
                         state::FieldValue& value) {
  const std::optional<double> number = typed_number(typed);
  if (!number) return "not a number";
  if (*number != std::trunc(*number)) return "not a whole number";
  // The range has to hold before the cast to int below, which is undefined for a double that int
  // cannot hold.
  if (*number < kSmallestInteger || *number > kLargestInteger)
    return "outside " + std::to_string(kSmallestInteger) + " .. " + std::to_string(kLargestInteger);
  if (std::string why = fits_picture(field, *number); !why.empty()) return why;
  value.integer = static_cast<int>(*number);
  return "";
}

}  // namespace

// The split moves with the clock: in 2026 a stored 27 means 1927, and from 2027 on it means 2027.
int full_year(int yy) { return 2000 + yy <= this_year() ? 2000 + yy : 1900 + yy; }

std::string value_text(const state::FieldSpec& field, const state::FieldValue& value) {
  switch (field.type) {
    case state::kTypeDate:
    case state::kTypeStamp: return date_text(value.raw);
    case state::kTypeInteger:
    case state::kTypeWhole: return std::to_string(value.integer);
    case state::kTypeMoney:
    case state::kTypeDecimal:
    case state::kTypeComputed: return decimal_text(value.real);
    default: return utf8_text(trailing_blanks_cut(value.raw));
  }
}

std::string value_text(int file, int field, std::string_view bytes) {
  const state::FileSpec spec = make_spec(file, 0);
  const state::FieldSpec& f = spec.fields[static_cast<std::size_t>(field)];
  // unpack_record works on a whole record, so the field's bytes are set into a blank one at their
  // offset and only that field's result is used.
  std::string record(static_cast<std::size_t>(spec.record_length), ' ');
  record.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length),
                 bytes.substr(0, static_cast<std::size_t>(f.length)));
  state::RecordImage image{};
  unpack_record(spec, record, image);
  return value_text(f, image[static_cast<std::size_t>(field)]);
}

std::string read_value(const state::FieldSpec& field, std::string_view typed,
                       state::FieldValue& value) {
  // Starts from the current value, so members the reader does not set, such as raw for a number,
  // keep what they held.
  state::FieldValue read = value;
  std::string why;
  switch (field.type) {
    case state::kTypeDate:
    case state::kTypeStamp: why = read_date(typed, read); break;
    case state::kTypeMoney:
    case state::kTypeDecimal:
    case state::kTypeComputed: why = read_real(field, typed, read); break;
    case state::kTypeInteger:
    case state::kTypeWhole: why = read_integer(field, typed, read); break;
    default: why = read_text(field, typed, read); break;
  }
  if (why.empty()) value = std::move(read);
  return why;
}

}  // namespace db
