#pragma once
// Where the records hold the name of a team, a league or a sponsor: the fields a rename
// changes, and the further fields that stand for one of them.

#include <span>
#include <string_view>

namespace tools {

// One field of one record file.
struct NamePlace {
  int file;
  int field;
};

// What a name names, and where the records hold it.
struct NameKind {
  std::string_view word;                // "team", as the command line names it
  std::span<const NamePlace> held;      // the fields that hold the name: a rename changes them
  std::span<const NamePlace> standing;  // further fields that name one of the kind by
                                        // another text (a league's GROUP, which a player's
                                        // LEAGUE may hold in place of the name)
};

// The kind a command-line word names ("team", "league", "sponsor", in any case), or
// nullptr.
const NameKind* name_kind(std::string_view word);

}  // namespace tools
