// Typed values read by their field's type.

#include "globaledit/typed_value.h"

#include <cmath>
#include <optional>

#include "base/dates.h"
#include "toolkit/number_text.h"

namespace globaledit {
namespace {

constexpr int kSmallestInteger = -32768;
constexpr int kLargestInteger = 32767;

// The date text of a typed date, or nothing when it names no day of the calendar; an
// empty text stays the empty date.
std::optional<std::string> date_text(std::string_view typed) {
  if (typed.empty()) return std::string();
  const std::optional<base::Date> date = base::read_typed_date(typed);
  if (!date) return std::nullopt;
  std::string text(8, ' ');
  base::MAKEDATE(date->month, date->day, date->year, text);
  return text;
}

}  // namespace

bool is_date(int type) { return type == state::kTypeDate || type == state::kTypeStamp; }

std::string_view read_typed_value(const state::FieldSpec& field, TypedValue& value) {
  switch (field.type) {
    case state::kTypeMoney:
    case state::kTypeDecimal:
    case state::kTypeComputed:
      value.real = toolkit::read_number(value.text);
      value.numeric = true;
      return {};
    case state::kTypeInteger: {
      const double nearest = std::nearbyint(toolkit::read_number(value.text));
      if (!(nearest >= kSmallestInteger && nearest <= kLargestInteger)) return kTooBig;
      value.integer = static_cast<int>(nearest);
      value.numeric = true;
      return {};
    }
    case state::kTypeDate:
    case state::kTypeStamp: {
      std::optional<std::string> text = date_text(value.text);
      if (!text) return kNoDate;
      value.text = std::move(*text);
      return {};
    }
    default: return {};
  }
}

}  // namespace globaledit
