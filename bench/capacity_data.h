#pragma once
// The data set at capacity that the benchmarks run on: every file as full as its index
// can hold (PLAYER 1250, ADULTS 942, TEAMS 1048, SPONSORS 2031, LEAGUE 16 live
// records, a few deleted records among them), KS.INI naming the DATA folder and a
// help file with a topic long enough to page through.

#include <string>

#include "support/fixtures.h"

namespace bench {

inline constexpr int kPlayers = 1250;
inline constexpr int kAdults = 942;
inline constexpr int kTeams = 1048;
inline constexpr int kSponsors = 2031;
inline constexpr int kLeagues = 16;

// A folder as a user keeps it: KS.INI and KESTREL.DAT in it, the data in DATA/.
class CapacityFolder {
 public:
  CapacityFolder();
  const std::string& path() const { return dir_.path(); }
  std::string data_dir() const { return dir_.file("DATA"); }
  // The charter's record counts set back to 0, so that a reindex visibly restores them.
  void forget_counts() const;

 private:
  testing_support::TempDir dir_;
};

// Milliseconds of a headless Reindex All Files of the folder, as the calling program
// hands it over.
double reindex_ms(const CapacityFolder& folder);

}  // namespace bench
