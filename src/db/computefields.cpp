// COMPUTEFIELDS: the computed-field rules of a file applied to its record image.
#include "db/computefields.h"

#include "base/control.h"
#include "base/run_errors.h"
#include "db/specs.h"

namespace db {
namespace {

// A rule names fields by number; one outside the tables is a subscript error.
void check_field(int f) {
  if (f < 0 || f >= state::kMaxFields) throw base::RuntimeError{base::kErrSubscriptOutOfRange};
}

// Whole numbers count by their integer value, every other field by its double value.
double value_of(const state::FileSpec& spec, const state::RecordImage& image, int f) {
  check_field(f);
  if (spec.fields[f].type == state::kTypeInteger) return image[f].integer;
  return image[f].real;
}

double quotient(double a, double b) { return b == 0 ? 0.0 : a / b; }

}  // namespace

// Rules run in order, so a rule sees the results of the ones before it.
void COMPUTEFIELDS(state::SharedState& s, int file) {
  check_file_number(file);
  const state::FileSpec& spec = s.specs[file];
  state::RecordImage& image = s.image[file];
  for (int i = 1; i <= spec.rule_count && i < state::kMaxRules; ++i) {
    const state::ComputedRule& rule = spec.rules[i];
    check_field(rule.target);
    double& target = image[rule.target].real;
    if (rule.operation == 7) {
      if (rule.first <= rule.second) {
        check_field(rule.first);
        check_field(rule.second);
      }
      target = 0.0;
      for (int k = rule.first; k <= rule.second; ++k) target += value_of(spec, image, k);
      continue;
    }
    double a = value_of(spec, image, rule.first);
    double b = value_of(spec, image, rule.second);
    switch (rule.operation) {
      case 1: target = a + b; break;
      case 2: target = a - b; break;
      case 3: target = a * b; break;
      case 4: target = quotient(a, b); break;
      case 5: target = b - a; break;  // the reverse difference: defined for every value
      case 6: target = quotient(a * 100.0, b); break;
      default: throw base::RuntimeError{base::kErrCaseElseExpected};
    }
  }
}

}  // namespace db
