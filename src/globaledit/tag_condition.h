#pragma once
// A tagging condition: a field, a comparison and a value, and whether a record meets it.

#include <optional>
#include <string_view>

#include "globaledit/typed_value.h"
#include "state/shared_state.h"

namespace globaledit {

enum class Comparison { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual, Contains };

struct Condition {
  int field = 0;
  Comparison comparison = Comparison::Equal;
  TypedValue value;  // read by the field's type (read_typed_value)
};

// The comparison as typed ("=", "<>", "<", ">", "<=", ">=", "CONTAINS" in any case),
// blanks around it aside; nothing for any other text.
std::optional<Comparison> read_comparison(std::string_view typed);

// Whether the comparison applies to fields of the type: "contains" only to texts.
bool comparison_fits(Comparison comparison, int type);

// Whether the field's value meets the condition. Texts compare as the screens show them,
// trailing blanks aside ("contains" case-blind); numbers as numbers, to the decimals their
// picture shows; dates as dates, where no date is equal only to no date and neither
// before nor after any date.
bool meets(const state::FieldSpec& field, const state::FieldValue& value,
           const Condition& condition);

}  // namespace globaledit
