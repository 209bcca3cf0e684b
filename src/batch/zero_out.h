#pragma once
// The end-of-season jobs that clear one group of fields in every PLAYER record.

#include "state/shared_state.h"

namespace batch {

// "Zero out Player STATISTICS": clears the game and season figures of records
// 1 .. maximum records.
void zero_statistics(state::SharedState& st);

// "Zero out Player FUND RAISER": clears FUND RAISER of records 1 .. NX - 1.
void zero_fund_raiser(state::SharedState& st);

// "Zero out Player PAID AMOUNT": clears PAID and sets OWES to DUES in records 1 .. NX - 1.
void zero_paid(state::SharedState& st);

}  // namespace batch
