#pragma once
// The configuration file KS.INI and the screen attributes derived from its colours.

#include <string>

#include "state/shared_state.h"

namespace shell {

// Size of the one record of KS.INI.
inline constexpr int kConfigRecordLength = 301;

// Reads KS.INI from the current directory into the shared state (data directory,
// printer texts, further texts, configuration number and, unless monochrome, the
// colours), applies the colour default 7 on 1 (or 7 on 0 where the NO_COLOR variable
// is set and not empty) and runs SETCOLOURS. A missing or short file reads as blanks
// and zeros; it is never created or extended. A KS.INI that exists but cannot be read
// reads as a missing one; what came back then says why.
std::string READCONFIG(state::SharedState& s);

// The monochrome flag and the named attributes from the configured colours.
void SETCOLOURS(state::SharedState& s);

}  // namespace shell
