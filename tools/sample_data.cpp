// The sample data set, written record by record with PUTREC and reindexed with REINDEX.
#include "sample_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/control.h"
#include "base/little_endian.h"
#include "db/computefields.h"
#include "db/loadspec.h"
#include "db/records.h"
#include "db/reindex.h"
#include "db/replace_file.h"
#include "db/specs.h"
#include "db/suite_names.h"
#include "help_text.h"
#include "state/shared_state.h"
#include "system/dos_path.h"

namespace sample {
namespace {

using namespace db::field;

// A small generator with a fixed sequence, so every run makes the same data set.
class Rng {
 public:
  // Returns a number from lo to hi, both included. hi must not be below lo: with hi == lo - 1 the
  // span would be zero and the remainder undefined. Each call moves the state one step, even when
  // lo equals hi, so an added or dropped call changes the data drawn after it.
  int range(int lo, int hi) {
    state_ = state_ * 1103515245u + 12345u;
    // The low eight bits are shifted out because in a generator of this kind they repeat after
    // short cycles. The unsigned state wraps by definition, so its sequence does not depend on the
    // platform.
    return lo + static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
  }
  // The draw is 1 to 100, so 30 is true for 30 of the 100 values, 0 never and 100 always.
  bool chance(int percent) { return range(1, 100) <= percent; }
  template <typename T>
  const T& pick(const std::vector<T>& list) {
    // The list must not be empty, or range would get 0 to -1. The result refers into the list and
    // lasts only as long as the list does.
    return list[static_cast<std::size_t>(range(0, static_cast<int>(list.size()) - 1))];
  }

 private:
  std::uint32_t state_ = 19960731u;
};

// clang-format off
const std::vector<std::string> kSurnames = {
    "ABBOTT", "ALVAREZ", "BAKER", "BRENNAN", "CALDWELL", "CHEN", "DELGADO", "DUNN", "ELLIS",
    "FARRELL", "FOSTER", "GARCIA", "GRAYSON", "HALE", "HOLLAND", "IBARRA", "JENKINS", "KAPLAN",
    "KOWALSKI", "LARSEN", "LOPEZ", "MADDOX", "MARTIN", "MCBRIDE", "NAKAMURA", "NOLAN", "OKAFOR",
    "ORTEGA", "PARKER", "PRICE", "QUINN", "RAMIREZ", "REYES", "SANDERS", "SHAW", "SULLIVAN",
    "TANAKA", "THORNTON", "UNDERWOOD", "VANCE", "WALSH", "WEBER", "WHITFIELD", "YATES", "ZIMMER",
    "BISHOP", "CORTEZ", "DAVENPORT", "ESPINOZA", "FLETCHER", "GUTIERREZ", "HAYNES", "IVERSON",
    "JORDAN", "KEMP", "LINDQVIST", "MORROW", "NGUYEN", "OSBORNE", "PATEL"};
const std::vector<std::string> kKidNames = {
    "AARON", "ABBY", "ADAM", "ALEX", "AMY", "BEN", "BRIANNA", "CARLOS", "CASEY", "CHLOE",
    "COREY", "DANNY", "DEVON", "DIEGO", "ELENA", "ERIC", "EVAN", "GRACE", "HANNAH", "ISAAC",
    "JACOB", "JADE", "JAMAL", "JENNA", "JOSH", "KATIE", "KEVIN", "KYLE", "LUIS", "MARCUS",
    "MAYA", "MIGUEL", "NATE", "NOAH", "OWEN", "PAIGE", "RYAN", "SAM", "SOFIA", "TYLER",
    "VICTOR", "ZACH"};
const std::vector<std::string> kAdultNames = {
    "ANGELA", "BARBARA", "BRIAN", "CAROL", "DAVID", "DEBRA", "DONALD", "EDWARD", "FRANK",
    "GAIL", "GARY", "HELEN", "JAMES", "JANET", "JOHN", "KAREN", "LINDA", "MARK", "MARY",
    "MICHAEL", "NANCY", "PATRICIA", "PAUL", "RICHARD", "ROBERT", "SANDRA", "STEVEN", "SUSAN",
    "THOMAS", "WILLIAM"};
const std::vector<std::string> kStreets = {
    "ASPEN CT", "BIRCH LN", "CEDAR ST", "CHERRY AVE", "ELM ST", "FIR GROVE RD", "HAWTHORNE AVE",
    "LAUREL DR", "MAPLE ST", "MEADOW LN", "OAK ST", "ORCHARD WAY", "PINE ST", "RIVER RD",
    "SPRUCE DR", "WILLOW CREEK RD"};
const std::vector<std::string> kSchools = {"LINCOLN", "WILSON", "JEFFERS", "HILLTOP", "RIVERSD",
                                           "OAKMONT", "ST MARY", "VALLEY"};
const std::vector<std::string> kColours = {"RED", "BLUE", "GREEN", "GOLD", "BLACK", "ORANGE",
                                           "PURPLE", "MAROON", "NAVY", "GREY", "WHITE", "SILVER"};
// One name per team: the teams in kLeagues add up to 40 (8 + 8 + 8 + 6 + 5 + 5), and plan_teams
// indexes this list without a check, so a league can grow only if names are added here.
const std::vector<std::string> kTeamNames = {
    "BEARS", "EAGLES", "HAWKS", "LIONS", "TIGERS", "COUGARS", "WOLVES", "FALCONS", "RAMS",
    "COLTS", "BRONCOS", "MUSTANGS", "STALLIONS", "PANTHERS", "JAGUARS", "BOBCATS", "WILDCATS",
    "HORNETS", "BEES", "OWLS", "RAVENS", "CARDINALS", "BLUEJAYS", "ORIOLES", "ROBINS", "COMETS",
    "ROCKETS", "METEORS", "THUNDER", "LIGHTNING", "STORM", "CYCLONES", "TORNADOS", "HURRICANE",
    "RAPTORS", "SHARKS", "DOLPHINS", "MARLINS", "PIRATES", "KNIGHTS"};
const std::vector<std::string> kSponsorNames = {
    "MAPLE STREET HARDWARE", "RIVERTON FAMILY DENTAL", "GOLDEN CRUST PIZZA", "VALLEY AUTO REPAIR",
    "SUNRISE BAKERY", "NORTHSIDE PHARMACY", "BLUE HERON REALTY", "CORNER SCOOP ICE CREAM",
    "TWIN OAKS NURSERY", "HILLTOP VETERINARY CLINIC", "PRECISION PLUMBING", "BRIGHT SMILE ORTHO",
    "MILLER & SONS LUMBER", "RIVERSIDE CREDIT UNION", "THE BATTING CAGE", "COPPER KETTLE DINER",
    "EVERGREEN INSURANCE AGENCY", "FAST LANE TIRE CENTER", "CASCADE SPORTING GOODS",
    "HOMETOWN GROCERY", "PARKWAY DRY CLEANERS", "SUMMIT ROOFING", "LAKESIDE BOWLING LANES",
    "OLD MILL COFFEE HOUSE", "GREEN THUMB LANDSCAPING", "STATE STREET PRINTING",
    "WESTGATE CHIROPRACTIC", "TOP NOTCH ELECTRIC", "KIDS KORNER DAYCARE", "FIRST AVENUE BANK"};

// The six leagues: group, name, youngest and oldest league age, teams, dues.
struct League {
  const char* group;
  const char* name;
  int min_age;
  int max_age;
  int teams;
  double dues;
};
// The rows are in age order and cover two years each, without a gap, from 5 to 16. write_players
// finds a player's row by arithmetic on the age, and write_season_figures takes row 0 for
// tee-ball, so rows cannot be moved freely.
constexpr std::array<League, 6> kLeagues = {{{"TB", "TBALL", 5, 6, 8, 35.0},
                                            {"CP", "COACH", 7, 8, 8, 40.0},
                                            {"MN", "MINORS", 9, 10, 8, 45.0},
                                            {"MJ", "MAJORS", 11, 12, 6, 50.0},
                                            {"JR", "JUNIOR", 13, 14, 5, 55.0},
                                            {"SR", "SENIOR", 15, 16, 5, 60.0}}};
// clang-format on
constexpr int kAdults = 150;
// Counts live players only. The deleted ones come on top, which makes 1 + 450 + 4 = 455 records
// with the header, within the 500 that make_sample sets.
constexpr int kPlayers = 450;
constexpr int kDeletedPlayers[] = {40, 151, 302, 420};  // records marked deleted
constexpr int kDeletedAdults[] = {77, 133};
constexpr int kDeletedSponsors[] = {12};
constexpr int kCutoffYear = 96;  // age cut-off 07/31/96
// Three raw bytes, not digits: the braces list characters by their value. An empty stamp, as
// Writer::clear sets it, has the same length.
const std::string kStamp = {96, 9, 1};

// Keeps the last two digits of a number that must not be negative: 7 gives "07", 96 gives "96".
std::string two_digits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

std::string date_text(int month, int day, int year) {
  return two_digits(month) + "/" + two_digits(day) + "/" + two_digits(year);
}

// The record being built: the record image of one file in the shared state.
class Writer {
 public:
  Writer(state::SharedState& s, int file) : s_(s), file_(file) {}

  // Starts a record with blank texts, zero numbers and no dates.
  void clear() {
    // The image is shared and still holds the record before, so a field that the next record does
    // not set would carry over without this. Date and stamp fields get three zero bytes because
    // their raw form is packed, not text.
    const state::FileSpec& spec = s_.specs[file_];
    for (int f = 0; f <= spec.last_field; ++f) {
      state::FieldValue& v = s_.image[file_][f];
      bool date = spec.fields[f].type == state::kTypeDate ||
                  spec.fields[f].type == state::kTypeStamp;
      v.raw = date ? std::string(3, '\0') : std::string();
      v.integer = 0;
      v.real = 0.0;
    }
  }
  Writer& text(int f, std::string_view t) {
    s_.image[file_][f].raw = std::string(t);
    return *this;
  }
  Writer& date(int f, int month, int day, int year) {
    s_.image[file_][f].raw = db::PACKDATE(date_text(month, day, year));
    return *this;
  }
  Writer& integer(int f, int n) {
    s_.image[file_][f].integer = n;
    return *this;
  }
  Writer& real(int f, double x) {
    s_.image[file_][f].real = x;
    return *this;
  }
  // Marks the record deleted as the suite's programs do: "*D" over the name's start.
  Writer& deleted() {
    // Field 0 is lengthened to two characters first, so that there are two to overwrite.
    // "PRECISION PLUMBING" becomes "*DECISION PLUMBING". Call this after field 0 is set, or text()
    // would wipe out the mark.
    std::string& name = s_.image[file_][0].raw;
    name.resize(std::max<std::size_t>(name.size(), 2), ' ');
    name.replace(0, 2, "*D");
    return *this;
  }
  // Computes the derived fields and appends the record; returns its number.
  int put() {
    // Computed before PUTREC, so that the record goes out with its derived fields. Numbers run
    // from 1 without gaps, and nx is kept one past the last record: after record 5 it is 6.
    db::COMPUTEFIELDS(s_, file_);
    int record = next_++;
    db::PUTREC(s_, file_ + 1, file_, record);
    s_.counters[file_].nx = next_;
    return record;
  }
  // The number that put will give to the coming record. The writers ask for it beforehand to see
  // whether that record is on their list of deleted ones.
  int next() const { return next_; }

 private:
  state::SharedState& s_;
  int file_;
  int next_ = 1;
};

std::string phone(Rng& rng) {
  // The first pair starts at 01, so the numbers run from 555-0100 to 555-9999.
  return "555-" + two_digits(rng.range(1, 99)) + two_digits(rng.range(0, 99));
}

std::string address(Rng& rng) {
  return std::to_string(rng.range(100, 4999)) + " " + rng.pick(kStreets);
}

struct Person {
  std::string name;  // "LAST, FIRST"
  // Kept apart from the name so that write_players can give an adult in the player's record the
  // same surname.
  std::string surname;
};

Person person(Rng& rng, const std::vector<std::string>& first_names) {
  Person p;
  p.surname = rng.pick(kSurnames);
  p.name = p.surname + ", " + rng.pick(first_names);
  return p;
}

struct Team {
  std::string id;
  std::string name;
  int league = 0;
  std::string sponsor;
  std::array<std::string, 3> staff;  // manager, coach 1, coach 2
};

// Made once, before the files are written, so that the league, team, adult, player and sponsor
// records agree on the teams. n runs on across the leagues, so team names do not repeat, while ids
// restart: TB01 to TB08, then CP01. Sponsors wrap after 30, so teams 0 and 30 share one.
std::vector<Team> plan_teams(Rng& rng) {
  std::vector<Team> teams;
  std::size_t n = 0;
  for (int l = 0; l < static_cast<int>(kLeagues.size()); ++l) {
    for (int t = 1; t <= kLeagues[l].teams; ++t, ++n) {
      Team team;
      team.id = std::string(kLeagues[l].group) + two_digits(t);
      team.name = kTeamNames[n];
      team.league = l;
      team.sponsor = kSponsorNames[n % kSponsorNames.size()];
      for (auto& name : team.staff) name = person(rng, kAdultNames).name;
      teams.push_back(team);
    }
  }
  return teams;
}

void write_charter(state::SharedState& s) {
  Writer w(s, state::CHARTER);
  w.clear();
  w.text(kCharterName, "NORTH VALLEY YOUTH BASEBALL")
      .text(1, "1200 FIELDSTONE ROAD")
      .text(2, "RIVERTON, OR")
      .text(3, "97301")
      .text(4, "555-0100")
      .text(5, "MARGARET OKAFOR")
      .date(kCharterAgeCutoff, 7, 31, kCutoffYear)
      .text(kCharterIdNo, "NV-96-0042");
  // Copied from the image once the fields are set and before put, so the shared state holds the
  // same packed date and name as the charter record.
  s.age_cutoff = s.image[state::CHARTER][kCharterAgeCutoff].raw;
  s.charter_name = s.image[state::CHARTER][kCharterName].raw;
  w.put();
}

// Record 1 of the five other files is not a data record: a blank one.
void write_header_record(Writer& w) {
  w.clear();
  w.put();
}

void write_leagues(state::SharedState& s, const std::vector<Team>& teams, Rng& rng) {
  Writer w(s, state::LEAGUE);
  write_header_record(w);
  for (int l = 0; l < static_cast<int>(kLeagues.size()); ++l) {
    const League& league = kLeagues[l];
    w.clear();
    w.text(0, league.group)
        .text(1, league.name)
        .text(2, two_digits(league.min_age))
        .text(3, two_digits(league.max_age))
        .text(4, two_digits(league.teams))
        .text(25, person(rng, kAdultNames).name)
        .text(26, phone(rng));
    // Team names go in from field 5 on. The largest league has 8 teams, so fields 5 to 12 are
    // filled at most, and the slots left over stay blank from clear.
    int slot = 5;
    for (const Team& t : teams) {
      if (t.league == l) w.text(slot++, t.name);
    }
    w.put();
  }
}

void write_teams(state::SharedState& s, const std::vector<Team>& teams, Rng& rng) {
  Writer w(s, state::TEAMS);
  write_header_record(w);
  for (const Team& t : teams) {
    int games = rng.range(10, 16);
    int won = rng.range(0, games);
    // Ties are capped by the games not won, so the losses cannot go below zero: 12 games with 11
    // won leave at most 1 tie, and then 0 or 1 lost.
    int tied = rng.chance(30) ? rng.range(0, std::min(2, games - won)) : 0;
    w.clear();
    w.text(0, t.id)
        .text(1, t.name)
        .text(2, kLeagues[static_cast<std::size_t>(t.league)].name)
        .text(3, t.sponsor)
        .text(4, rng.pick(kColours))
        .integer(kTeamWon, won)
        .integer(kTeamLost, games - won - tied)
        .integer(kTeamTied, tied)
        .text(10, t.staff[0])
        .text(11, t.staff[1])
        .text(12, t.staff[2])
        .text(13, phone(rng))
        .text(14, phone(rng))
        .text(15, phone(rng));
    w.put();
  }
}

void write_adults(state::SharedState& s, const std::vector<Team>& teams, Rng& rng) {
  static const std::vector<std::string> kJobs = {
      "TEACHER",     "NURSE",     "ENGINEER",   "MECHANIC",    "ACCOUNTANT",
      "SALES",       "CARPENTER", "OFFICE MGR", "FIREFIGHTER", "PHARMACIST",
      "ELECTRICIAN", "HOMEMAKER", "PROGRAMMER", "BANK TELLER"};
  static const std::vector<std::string> kOthers = {"UMPIRE", "BOARD", "SCOREKEEP", "CONCESSION"};
  Writer w(s, state::ADULTS);
  write_header_record(w);
  int live = 0;
  std::size_t staff = 0;
  // Only live adults count towards the limit. The two deleted records are extra, so the file ends
  // at record 153: the header, 150 live and 2 deleted.
  while (live < kAdults) {
    bool gone = std::find(std::begin(kDeletedAdults), std::end(kDeletedAdults), w.next()) !=
                std::end(kDeletedAdults);
    w.clear();
    std::string name;
    std::string position;
    const Team* team = nullptr;
    // The first 120 live records are the staff of the 40 teams, three to a team: staff 7 is team 2
    // (7 / 3), place 1 (7 % 3), a coach. A deleted record does not use up a place, so each team
    // keeps its manager and both coaches.
    if (!gone && staff < teams.size() * 3) {
      team = &teams[staff / 3];
      name = team->staff[staff % 3];
      position = staff % 3 == 0 ? "MANAGER" : "COACH";
      ++staff;
    } else {
      name = person(rng, kAdultNames).name;
      position = rng.pick(kOthers);
    }
    w.text(0, name)
        .text(1, address(rng))
        .text(2, "RIVERTON, OR")
        .text(3, "9730" + std::to_string(rng.range(1, 9)))
        .text(4, rng.chance(90) ? "A" : "I")
        .text(5, phone(rng))
        .text(6, rng.chance(70) ? phone(rng) : "")
        .text(7, rng.pick(kJobs))
        .text(10, position)
        .text(11, rng.chance(60) ? "YES" : "NO")
        .integer(12, rng.range(0, 15));
    if (team != nullptr) {
      w.text(8, kLeagues[static_cast<std::size_t>(team->league)].name).text(9, team->name);
    }
    if (rng.chance(25)) w.text(13, "AVAILABLE FOR TOURNAMENTS");
    if (gone) {
      w.deleted();
    } else {
      ++live;
    }
    w.put();
  }
}

// League age: whole years on the cut-off date, July 31.
int league_age(int month, int day, int year) {
  // Two-digit years are enough, as both lie in the same century. A birthday on the cut-off date
  // itself still counts: born 07/31/86 gives 10, born 08/01/86 gives 9.
  int age = kCutoffYear - year;
  if (month > 7 || (month == 7 && day > 31)) --age;
  return age;
}

void write_season_figures(Writer& w, Rng& rng, int league) {
  if (league == 0) return;  // no statistics are kept in tee-ball
  // Each range is bounded by the hits still left, so the parts never exceed the whole. 40 at bats
  // allow 18 hits; 18 hits allow 4 doubles, then 1 triple (14 / 8) and 1 homer (13 / 10), which
  // leaves 12 singles. Having at least 8 at bats also keeps the average in field 38 from dividing
  // by zero.
  int ab = rng.range(8, 60);
  int hits = rng.range(0, ab * 45 / 100);
  int doubles = rng.range(0, hits / 4);
  int triples = rng.range(0, (hits - doubles) / 8);
  int homers = rng.range(0, (hits - doubles - triples) / 10);
  w.integer(23, rng.range(0, 12))                      // BB
      .integer(24, rng.range(0, 2))                    // SF
      .integer(27, rng.range(0, ab / 3))               // SO
      .integer(29, hits - doubles - triples - homers)  // 1B
      .integer(30, doubles)
      .integer(31, triples)
      .integer(32, homers)
      .integer(33, rng.range(0, hits + homers))  // RBI
      .integer(34, rng.range(0, 10))             // SB
      .integer(35, rng.range(0, 8))              // ERR
      .integer(36, ab)
      .integer(37, hits)
      .real(38, static_cast<double>(hits) / ab);
  if (rng.chance(25)) {  // pitchers
    // Never below 6, so the division for field 43 is sound. That figure is earned runs per six
    // innings: 10 in 20 innings give 10 * 6.0 / 20 = 3.0. Fields 59 and 62 add to the innings and
    // earned runs drawn here, so they cannot be lower.
    double innings = rng.range(6, 40);
    int earned = rng.range(2, 30);
    w.real(39, innings)
        .integer(40, rng.range(3, 30))
        .integer(41, rng.range(5, 50))
        .integer(42, earned)
        .real(43, earned * 6.0 / innings)
        .text(44, rng.pick(std::vector<std::string>{"W", "L", "R"}))
        .integer(64, rng.range(0, 6))
        .integer(65, rng.range(0, 6))
        .real(59, innings + rng.range(0, 30))
        .integer(60, rng.range(3, 60))
        .integer(61, rng.range(5, 90))
        .integer(62, earned + rng.range(0, 20));
  }
  // Built on top of the season's own figures, so at bats and hits here never fall below them. With
  // 40 at bats before and 60 now, at most 8 hits are added (20 * 40 / 100). Doubles, triples and
  // homers are repeated unchanged, so each added hit counts as a single.
  int ytd_ab = ab + rng.range(0, 40);
  int ytd_hits = hits + rng.range(0, (ytd_ab - ab) * 40 / 100);
  w.integer(45, rng.range(0, 20))
      .integer(47, rng.range(0, ytd_ab / 3))
      .integer(49, ytd_hits - doubles - triples - homers)
      .integer(50, doubles)
      .integer(51, triples)
      .integer(52, homers)
      .integer(53, rng.range(0, ytd_hits + homers))
      .integer(54, rng.range(0, 15))
      .integer(55, rng.range(0, 12))
      .integer(56, ytd_ab)
      .integer(57, ytd_hits)
      .real(58, static_cast<double>(ytd_hits) / ytd_ab);
}

void write_players(state::SharedState& s, const std::vector<Team>& teams, Rng& rng) {
  static const std::vector<std::string> kSizes = {"YS", "YM", "YL", "AS", "AM", "AL"};
  static const std::vector<std::string> kInsurers = {"FAMILY HEALTH MUTUAL", "CASCADE CARE PLAN",
                                                     "VALLEY MEDICAL GROUP", "NONE ON FILE"};
  static const std::vector<std::string> kMedical = {
      "", "", "", "", "ASTHMA - INHALER IN BAG", "ALLERGIC TO BEE STINGS", "WEARS GLASSES"};
  Writer w(s, state::PLAYER);
  write_header_record(w);
  int live = 0;
  while (live < kPlayers) {
    bool gone = std::find(std::begin(kDeletedPlayers), std::end(kDeletedPlayers), w.next()) !=
                std::end(kDeletedPlayers);
    // With the cut-off in 96, birth years 80 to 90 give league ages from 5 to 16, just the span of
    // kLeagues. The day stops at 28 so that it exists in every month.
    int year = rng.range(80, 90);
    int month = rng.range(1, 12);
    int day = rng.range(1, 28);
    int age = league_age(month, day, year);
    // Two ages to a league: 5 and 6 give 0, 12 gives 3 (7 / 2), 16 gives 5. The clamp keeps the
    // index inside the table should the birth years be widened.
    int league = std::clamp((age - 5) / 2, 0, static_cast<int>(kLeagues.size()) - 1);
    std::vector<const Team*> choices;
    for (const Team& t : teams) {
      if (t.league == league) choices.push_back(&t);
    }
    // choices cannot be empty, as pick requires, because each league has at least five teams. The
    // pointers lead into teams, so the reference does not depend on choices.
    const Team& team = *rng.pick(choices);
    Person kid = person(rng, kKidNames);
    double dues = kLeagues[static_cast<std::size_t>(league)].dues;
    int paid_kind = rng.range(1, 100);
    // Out of 100, 70 pay in full, 15 pay 20, 10 pay nothing and 5 pay 5 too much. The lowest dues
    // are 35, so 20 is always a part payment, and field 19 then carries the balance note.
    double paid = paid_kind <= 70   ? dues
                  : paid_kind <= 85 ? 20.0
                  : paid_kind <= 95 ? 0.0
                                    : dues + 5.0;

    w.clear();
    w.text(0, kid.name)
        .text(1, address(rng))
        .text(2, "RIVERTON, OR")
        .text(3, "9730" + std::to_string(rng.range(1, 9)))
        .text(4, phone(rng))
        .date(kPlayerDob, month, day, year)
        .text(kPlayerLgAge, two_digits(age))
        .text(7, rng.pick(kSizes))
        .text(8, rng.pick(kSizes))
        .text(9, two_digits(rng.range(1, 30)))
        .text(10, kid.surname + ", " + rng.pick(kAdultNames))
        .text(11, rng.pick(kInsurers))
        .text(12, rng.chance(85) ? "Y" : "N")
        .real(kPlayerPaid, paid)
        .text(14, two_digits(std::max(0, age - 5 - rng.range(0, 2))))
        .text(15, league > 0 && rng.chance(10) ? "Y" : "N")
        .text(16, rng.chance(85) ? "R" : "L")
        .text(17, rng.chance(75) ? "R" : "L")
        .text(kPlayerStatus, rng.chance(97) ? "A" : "W")
        .text(19, paid < dues ? "BALANCE DUE BY OPENING DAY" : "")
        .text(20, rng.pick(kSchools))
        .text(kPlayerLeague, kLeagues[static_cast<std::size_t>(league)].name)
        .text(kPlayerTeam, team.name)
        .text(66, paid > 0
                      ? (rng.chance(60) ? "CHECK " + std::to_string(rng.range(1001, 4999)) : "CASH")
                      : "")
        .real(kPlayerFundRaiser, 5.0 * rng.range(0, 20))
        .real(kPlayerDues, dues)
        .text(70, rng.pick(kMedical));
    // Fills the same image, so it must come after clear and before put.
    write_season_figures(w, rng, league);
    if (gone) {
      w.deleted();
    } else {
      ++live;
    }
    w.put();
  }
}

void write_sponsors(state::SharedState& s, const std::vector<Team>& teams, Rng& rng) {
  Writer w(s, state::SPONSORS);
  write_header_record(w);
  for (std::size_t i = 0; i < kSponsorNames.size(); ++i) {
    // plan_teams gave team i sponsor i for the first 30 teams, so this pairing agrees with the
    // team records. It needs at least as many teams as sponsors, now 40 and 30.
    const Team& team = teams[i];
    bool gone = std::find(std::begin(kDeletedSponsors), std::end(kDeletedSponsors), w.next()) !=
                std::end(kDeletedSponsors);
    double amount = 50.0 * rng.range(3, 8);
    // Either 75 or nothing, and field 12 says YES or NO to match. Field 18 is the sum with the
    // amount: 200 and 75 give 275.
    double sign = rng.chance(50) ? 75.0 : 0.0;
    Person contact = person(rng, kAdultNames);
    w.clear();
    w.text(0, kSponsorNames[i])
        .text(1, address(rng))
        .text(2, rng.chance(30) ? "SUITE " + std::to_string(rng.range(100, 300)) : "")
        .text(3, "RIVERTON, OR")
        .text(4, "9730" + std::to_string(rng.range(1, 9)))
        .text(5, contact.name)
        .text(6, "(503) " + phone(rng))
        .text(7, contact.name)
        .text(8, "(503) " + phone(rng))
        .text(9, rng.chance(40) ? "SPONSOR SINCE 19" + two_digits(rng.range(85, 95)) : "")
        .text(10, kLeagues[static_cast<std::size_t>(team.league)].name)
        .text(11, team.name)
        .text(12, sign > 0 ? "YES" : "NO")
        .date(13, 2, rng.range(1, 28), kCutoffYear)
        .real(14, amount)
        .text(15, std::to_string(rng.range(1000, 9999)))
        .date(16, 3, rng.range(1, 28), kCutoffYear)
        .real(17, sign)
        .real(18, amount + sign)
        .text(19, "1995: " + std::string(kLeagues[static_cast<std::size_t>(team.league)].name) +
                      " " + team.name + " TEAM SPONSOR");
    if (gone) w.deleted();
    w.put();
  }
}

// Empty index files of full size, which the reindex then fills.
void seed_index_files(const state::SharedState& s) {
  for (int f = state::LEAGUE; f < state::kFileCount; ++f) {
    std::string path = sys::host_path(s.data_dir + std::string(db::file_name(f)) + ".DBI");
    // Sized for the most records a file may have, not for those written, so mx must be set before
    // this runs.
    std::size_t size = static_cast<std::size_t>(s.counters[f].mx) *
                       static_cast<std::size_t>(s.entry_length[f]);
    if (db::replace_file(path, std::string(size, '\0')) != 0) {
      throw std::runtime_error("cannot write " + path);
    }
  }
}

std::string padded(std::string_view text, std::size_t length) {
  // Longer text is cut and shorter text filled with blanks: "LPT1" at 15 gets eleven of them.
  std::string out(text.substr(0, length));
  out.resize(length, ' ');
  return out;
}

// KS.INI: the data directory is the directory the program is started in.
std::string ks_ini() {
  // The parts have fixed widths and no separators: 20, 15, ten texts of 26 and three 16-bit
  // numbers, 301 bytes in all. A changed width moves everything behind it.
  std::string out = padded(".\\", 20) + padded("LPT1", 15);
  out += padded("NORTH VALLEY YOUTH BASEBALL", 26);  // texts 3 .. 12
  for (int i = 4; i <= 12; ++i) out += padded("", 26);
  out += base::le16(1) + base::le16(7) + base::le16(1);
  return out;
}

void write_whole(const std::string& path, std::string_view bytes) {
  if (db::replace_file(path, bytes) != 0) throw std::runtime_error("cannot write " + path);
}

void make_records(state::SharedState& s) {
  Rng rng;
  // The teams are drawn first, and one generator then serves the files in this order. Swapping two
  // calls keeps the records valid but changes the names and figures drawn in them.
  std::vector<Team> teams = plan_teams(rng);
  write_charter(s);
  write_leagues(s, teams, rng);
  write_teams(s, teams, rng);
  write_adults(s, teams, rng);
  write_players(s, teams, rng);
  write_sponsors(s, teams, rng);
}

// A folder that holds any of the suite's files may hold someone's data: it is never
// written over, whatever the case of the names.
void refuse_a_data_set(const std::string& dir) {
  // Looks at the folder's own entries, not inside subfolders, and stops at the first match. Files
  // with other names do not stand in the way.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (db::is_suite_name(name))
      throw std::runtime_error(dir + " already holds " + name + ": not overwritten");
  }
}

}  // namespace

// The data set, then the reindex that makes its index files and counters.
void make_sample(const std::string& dir) {
  // Comes before the check because the directory iterator there throws on a folder that does not
  // exist; a new one is empty and passes.
  std::filesystem::create_directories(dir);
  refuse_a_data_set(dir);
  state::SharedState s;
  s.data_dir = dir + "/";
  s.edit_stamp = kStamp;
  // These limits leave room above what is written: 41 team records, 153 adults, 455 players and 31
  // sponsors, headers included. seed_index_files takes the index sizes from them.
  s.counters[state::TEAMS].mx = 100;
  s.counters[state::ADULTS].mx = 350;
  s.counters[state::PLAYER].mx = 500;
  s.counters[state::SPONSORS].mx = 100;
  try {
    // Has to run before the first Writer::clear, which goes by the field lists and types in the
    // specs.
    for (int f = 0; f < state::kFileCount; ++f) db::LOADSPEC(s, f, s.data_dir);
    s.counters[state::CHARTER] = {1, 1, 0, 1};
    make_records(s);
    seed_index_files(s);
    // Set in the shared image after write_charter has already put the charter record, and before
    // REINDEX is given the state.
    s.image[state::CHARTER][kCharterIxPl].integer = 1;
    s.image[state::CHARTER][kCharterIxLg].integer = 1;
    try {
      db::REINDEX(s);
    } catch (const base::BackToMenu&) {
      // The reindex ends by entering the main menu; here that is the end of the run.
    }
  } catch (const base::RuntimeError& e) {
    // The throw below skips the close that follows the try block, so the record files are closed
    // here as well.
    db::close_record_files(s);
    const std::string& path = e.path.empty() ? s.current_path : e.path;
    throw std::runtime_error("run-time error " + std::to_string(e.number) + " at " + path);
  }
  db::close_record_files(s);
  // The reindex kept a backup of the files it started from and logged its counts: for a
  // data set just made, neither tells the user anything.
  std::filesystem::remove_all(std::filesystem::path(dir) / "BACKUP");
  std::filesystem::remove(std::filesystem::path(dir) / "KESTREL.LOG");
  // Written last, once the records and indexes are done, so a run that failed earlier does not get
  // as far as these two files.
  write_whole((std::filesystem::path(dir) / "KS.INI").string(), ks_ini());
  write_whole((std::filesystem::path(dir) / "KESTREL.DAT").string(), help_file_bytes());
}

}  // namespace sample
