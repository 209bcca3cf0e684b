#pragma once
// A value typed for a field, read and checked by the field's type as the record form
// checks it: the new value of a global edit, the value of a tagging condition.

#include <string>
#include <string_view>

#include "state/shared_state.h"

namespace globaledit {

inline constexpr std::string_view kTooBig = " TOO BIG! ";
inline constexpr std::string_view kNoDate = " NOT A DATE - TYPE MM/DD/YY ";

struct TypedValue {
  std::string text;      // as typed, without leading and trailing blanks; a date as MM/DD/YY
  bool numeric = false;  // types 4 to 7
  int integer = 0;       // type 7
  double real = 0.0;     // types 4, 5 and 6
};

// Reads value.text by the field's type into the value; the refusal's message when the
// field cannot hold it (kTooBig, kNoDate), else empty. An empty date stays empty: no date.
std::string_view read_typed_value(const state::FieldSpec& field, TypedValue& value);

// Whether the type stores a date (a date or the edit stamp).
bool is_date(int type);

}  // namespace globaledit
