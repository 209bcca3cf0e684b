// Tagging conditions and the records that meet them.

#include "globaledit/tag_condition.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <compare>
#include <string>

#include "db/records.h"
#include "toolkit/datestr.h"

namespace globaledit {
namespace {

// Turns a typed comparison into an enum value and decides whether one field value satisfies a
// condition. read_comparison looks the text up in a table; meets picks the integer,
// rounded-number, date or text route by the field's type. Each route reduces both sides to an
// ordering that holds turns into yes or no, except the contains search on texts. Nothing is kept
// between calls, and the condition's value must already have been read for the same field type.
struct ComparisonName {
  std::string_view text;
  Comparison comparison;
};

// Words stand in capitals because the typed text is raised to capitals first. The whole text must
// match, so "<" cannot catch "<=" and the order of entries is free.
constexpr ComparisonName kComparisons[] = {
    {"=", Comparison::Equal},
    {"<>", Comparison::NotEqual},
    {"<", Comparison::Less},
    {">", Comparison::Greater},
    {"<=", Comparison::LessOrEqual},
    {">=", Comparison::GreaterOrEqual},
    {"CONTAINS", Comparison::Contains},
};

std::string upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for negative values, so bytes above 127 have to arrive as unsigned char.
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

std::string_view without_trailing_blanks(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view without_blanks(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return without_trailing_blanks(text.substr(start));
}

// Bytes compared as unsigned: the order of the screen's character set, and for stored
// dates (year within its century, month, day) the order of the calendar.
std::strong_ordering byte_order(std::string_view a, std::string_view b) {
  return a.compare(b) <=> 0;
}

bool holds(std::strong_ordering order, Comparison comparison) {
  switch (comparison) {
    case Comparison::Equal: return order == 0;
    case Comparison::NotEqual: return order != 0;
    case Comparison::Less: return order < 0;
    case Comparison::Greater: return order > 0;
    case Comparison::LessOrEqual: return order <= 0;
    case Comparison::GreaterOrEqual: return order >= 0;
    // Containment is no ordering: text_meets settles it before coming here, and a number or date
    // field asked for it meets nothing.
    case Comparison::Contains: return false;
  }
  return false;
}

// Decimals the picture shows: the places after its point.
int shown_decimals(std::string_view picture) {
  const auto point = picture.find('.');
  if (point == std::string_view::npos) return 0;
  return static_cast<int>(
      std::count(picture.begin() + static_cast<long>(point), picture.end(), '#'));
}

// A number as the screens show it: rounded to the picture's decimals, in those units.
long long shown_units(double value, std::string_view picture) {
  // With picture "#.##", 2.504 and 2.5 both become 250 and so compare equal; halves round away
  // from zero.
  return std::llround(value * std::pow(10.0, shown_decimals(picture)));
}

bool text_meets(std::string_view stored, const Condition& condition) {
  const std::string_view shown = without_trailing_blanks(stored);
  const std::string_view wanted = condition.value.text;
  if (condition.comparison == Comparison::Contains) {
    // An empty wanted text is found at position 0, so every stored text contains it.
    return upper(shown).find(upper(wanted)) != std::string::npos;
  }
  return holds(byte_order(shown, wanted), condition.comparison);
}

bool date_meets(std::string_view stored, const Condition& condition) {
  const std::string wanted = db::PACKDATE(condition.value.text);
  const std::string empty(wanted.size(), '\0');
  const bool ordering = condition.comparison != Comparison::Equal &&
                        condition.comparison != Comparison::NotEqual;
  // Zero bytes would sort before every real date, so without this "<" would pick up undated
  // records. Two missing dates meet "=" but not "<=".
  if (ordering && (stored == empty || wanted == empty)) return false;
  return holds(byte_order(stored, wanted), condition.comparison);
}

}  // namespace

std::optional<Comparison> read_comparison(std::string_view typed) {
  const std::string text = upper(without_blanks(typed));
  for (const ComparisonName& name : kComparisons) {
    if (text == name.text) return name.comparison;
  }
  return std::nullopt;
}

bool comparison_fits(Comparison comparison, int type) {
  return comparison != Comparison::Contains || type == state::kTypeText || type == state::kTypeName;
}

bool meets(const state::FieldSpec& field, const state::FieldValue& value,
           const Condition& condition) {
  // condition.field is not consulted here; the caller must pass the spec and value of that very
  // field.
  switch (field.type) {
    case state::kTypeInteger:
      return holds(value.integer <=> condition.value.integer, condition.comparison);
    case state::kTypeMoney:
    case state::kTypeDecimal:
    case state::kTypeComputed:
      return holds(shown_units(value.real, field.picture) <=>
                       shown_units(condition.value.real, field.picture),
                   condition.comparison);
    case state::kTypeDate:
    case state::kTypeStamp: return date_meets(value.raw, condition);
    default: return text_meets(value.raw, condition);
  }
}

}  // namespace globaledit
