#pragma once
// Computed fields: the rules of a file's specification applied to its record image.

#include "state/shared_state.h"

namespace db {

// Applies the computed-field rules of `file` to its record image in memory, in rule
// order; only double values of target fields change. Operation codes: 1 A+B, 2 A-B,
// 3 A*B, 4 A/B (0 when B is 0), 5 B-A, 6 A*100/B (0 when B is 0), 7 sum of the fields
// first..second; any other code is run-time error 39.
void COMPUTEFIELDS(state::SharedState& s, int file);

}  // namespace db
