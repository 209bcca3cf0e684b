// The fields that hold a team's, a league's and a sponsor's name, from the file tables.
#include "name_places.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "state/file_spec.h"

namespace tools {
namespace {

using state::ADULTS;
using state::LEAGUE;
using state::PLAYER;
using state::SPONSORS;
using state::TEAMS;

// TEAMS NAME; LEAGUE TEAM01 .. TEAM20 (fields 5 .. 24); ADULTS TEAM; PLAYER TEAM;
// SPONSORS CURRENT TEAM.
constexpr NamePlace kTeamPlaces[] = {
    {TEAMS, 1},   {LEAGUE, 5},   {LEAGUE, 6},   {LEAGUE, 7},  {LEAGUE, 8},  {LEAGUE, 9},
    {LEAGUE, 10}, {LEAGUE, 11},  {LEAGUE, 12},  {LEAGUE, 13}, {LEAGUE, 14}, {LEAGUE, 15},
    {LEAGUE, 16}, {LEAGUE, 17},  {LEAGUE, 18},  {LEAGUE, 19}, {LEAGUE, 20}, {LEAGUE, 21},
    {LEAGUE, 22}, {LEAGUE, 23},  {LEAGUE, 24},  {ADULTS, 9},  {PLAYER, 22}, {SPONSORS, 11},
};

// LEAGUE NAME; TEAMS LEAGUE; ADULTS LEAGUE; PLAYER LEAGUE; SPONSORS CURRENT LEAGUE.
constexpr NamePlace kLeaguePlaces[] = {
    {LEAGUE, 1}, {TEAMS, 2}, {ADULTS, 8}, {PLAYER, 21}, {SPONSORS, 10},
};

// LEAGUE GROUP: the other files may name a league by its group.
constexpr NamePlace kLeagueGroup[] = {{LEAGUE, 0}};

// SPONSORS NAME; TEAMS SPONSOR.
constexpr NamePlace kSponsorPlaces[] = {{SPONSORS, 0}, {TEAMS, 3}};

constexpr std::array<NameKind, 3> kKinds{{
    {"team", kTeamPlaces, {}},
    {"league", kLeaguePlaces, kLeagueGroup},
    {"sponsor", kSponsorPlaces, {}},
}};

bool same_word(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

const NameKind* name_kind(std::string_view word) {
  const auto at = std::ranges::find_if(kKinds, [&](const NameKind& k) { return same_word(k.word, word); });
  return at == kKinds.end() ? nullptr : &*at;
}

}  // namespace tools
