#pragma once
// The end-of-season jobs that clear one group of fields in every PLAYER record.

#include <vector>

#include "state/shared_state.h"

namespace batch {

// Which group of PLAYER fields a zero-out job clears.
enum class ZeroOut { Statistics, FundRaiser, Paid };

// The PLAYER fields the job clears: numbers to 0, texts to blanks. Clearing PAID also
// leaves OWES at the dues, as the record's rule computes it.
std::vector<int> zeroed_fields(ZeroOut job);

// "Zero out Player STATISTICS": clears the game and season figures of records
// 1 .. maximum records.
void zero_statistics(state::SharedState& st);

// "Zero out Player FUND RAISER": clears FUND RAISER of records 1 .. NX - 1.
void zero_fund_raiser(state::SharedState& st);

// "Zero out Player PAID AMOUNT": clears PAID and sets OWES to DUES in records 1 .. NX - 1.
void zero_paid(state::SharedState& st);

}  // namespace batch
