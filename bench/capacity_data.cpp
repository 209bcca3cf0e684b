// The capacity data set, built with the test fixtures from generated field values.
#include "capacity_data.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/control.h"
#include "db/charter.h"
#include "db/records.h"
#include "db/reindex.h"
#include "db/specs.h"
#include "state/file_spec.h"
#include "state/shared_state.h"

namespace bench {
namespace {

using testing_support::DataSet;

// Fills a temporary folder with record files, settings and help text, and times a reindex of them.
// Field values are computed from a running number, with no randomness, so each folder built holds
// the same names, teams and leagues. The constructor queues the records through add_records in one
// DataSet and writes them out together. After that the files on disk are the only state:
// forget_counts edits one of them in place, and reindex_ms opens them afresh on each call.
const std::vector<std::string> kSurnames = {
    "ABBOTT", "BAKER",   "CHEN",   "DELGADO", "ELLIS",  "FOSTER", "GARCIA", "HALE",
    "IBARRA", "JENKINS", "KAPLAN", "LARSEN",  "MADDOX", "NOLAN",  "OKAFOR", "PARKER",
    "QUINN",  "REYES",   "SHAW",   "TANAKA",  "VANCE",  "WALSH",  "YATES",  "ZIMMER"};
const std::vector<std::string> kFirst = {"AARON", "ABBY",  "BEN",   "CARLOS", "CHLOE", "DEVON",
                                         "ELENA", "GRACE", "ISAAC", "JADE",   "KYLE",  "MAYA",
                                         "NOAH",  "OWEN",  "RYAN",  "SOFIA",  "TYLER", "ZACH"};
const std::vector<std::string> kLeagueNames = {"TBALL",  "COACH",  "MINORS",
                                               "MAJORS", "JUNIOR", "SENIOR"};
const std::vector<std::string> kTeamNames = {"BEARS",   "EAGLES", "HAWKS",   "LIONS", "TIGERS",
                                             "COUGARS", "WOLVES", "FALCONS", "RAMS",  "COLTS"};

// Wraps round the list, so n may be far past its end: with 24 surnames, 25 gives BAKER. The list
// must not be empty and n must not be negative.
template <typename T>
const T& pick(const std::vector<T>& list, int n) {
  return list[static_cast<std::size_t>(n) % list.size()];
}

// 7 shares no factor with 24, so 24 numbers in a row give 24 different surnames. Adding n / 24
// shifts the first name on each round; without it a surname would meet only three first names,
// with it all 18, so names repeat after 432. For 25: 175 % 24 = 7 and 126 % 18 = 0, "HALE, AARON".
std::string person(int n) { return pick(kSurnames, n * 7) + ", " + pick(kFirst, n * 5 + n / 24); }

// Every 50th record deleted, so that the deleted-record lists have something to hold.
void add_records(DataSet& data, int file, int live, const auto& fill) {
  // n counts the records stored and made the live ones, so deleted records come on top of `live`:
  // 1250 players take 1275 records, 25 of them deleted. With 49 or fewer live records none is
  // deleted, as for the 16 leagues.
  for (int n = 0, made = 0; made < live; ++n) {
    testing_support::Record& r = data.add(file);
    if (n % 50 == 49) {
      r.set(0, "GONE").deleted();
      continue;
    }
    // The number passed on skips no value at a deleted record, so fill sees 0 to live - 1 without
    // gaps.
    fill(r, made++);
  }
}

const std::vector<testing_support::HelpTopic>& help_topics() {
  static const std::vector<testing_support::HelpTopic> topics = [] {
    std::vector<testing_support::HelpTopic> t;
    testing_support::HelpTopic main{"KESTREL", {}};
    for (int i = 1; i <= 120; ++i) {
      main.lines.push_back("Line " + std::to_string(i) +
                           " of the long topic: " + pick(kSurnames, i) + " " + pick(kTeamNames, i));
    }
    t.push_back(main);
    for (const char* name : {"MAIN MENU", "REINDEX ALL FILES", "GLOBAL EDIT", "TAGGING RECORDS"}) {
      t.push_back({name, {std::string("About ") + name, "", "A short topic."}});
    }
    return t;
  }();
  return topics;
}

}  // namespace

CapacityFolder::CapacityFolder() {
  std::filesystem::create_directory(dir_.file("DATA"));
  DataSet data(dir_.file("DATA"));
  data.max_records(state::PLAYER, kPlayers);
  data.max_records(state::ADULTS, kAdults);
  data.max_records(state::TEAMS, kTeams);
  data.max_records(state::SPONSORS, kSponsors);
  add_records(data, state::LEAGUE, kLeagues, [](testing_support::Record& r, int n) {
    r.set("GROUP", std::to_string(n + 1)).set("NAME", pick(kLeagueNames, n));
  });
  // Ten teams in a row share a league, one for each team name. The sponsor text matches the NAME
  // of a SPONSORS record, as there are more sponsors than teams.
  add_records(data, state::TEAMS, kTeams, [](testing_support::Record& r, int n) {
    r.set("IDNO", std::to_string(1000 + n))
        .set("NAME", pick(kTeamNames, n))
        .set("LEAGUE", pick(kLeagueNames, n / 10))
        .set("SPONSOR", "SPONSOR " + std::to_string(n));
  });
  // Shifted by 3, so adult 0 has the name of player 3.
  add_records(data, state::ADULTS, kAdults, [](testing_support::Record& r, int n) {
    r.set("NAME", person(n + 3))
        .set("STATUS", "A")
        .set("LEAGUE", pick(kLeagueNames, n))
        .set("TEAM", pick(kTeamNames, n))
        .set("POSITION", n % 3 == 0 ? "COACH" : "PARENT");
  });
  add_records(data, state::PLAYER, kPlayers, [](testing_support::Record& r, int n) {
    r.set("NAME", person(n))
        .set("STATUS", "A")
        .set("LEAGUE", pick(kLeagueNames, n / 7))
        .set("TEAM", pick(kTeamNames, n / 3))
        .set("LG.AGE", std::to_string(6 + n % 10))
        .set(db::field::kPlayerDob, "05/14/88")
        .set("DUES", 45.0);
  });
  add_records(data, state::SPONSORS, kSponsors, [](testing_support::Record& r, int n) {
    r.set("NAME", "SPONSOR " + std::to_string(n));
  });
  data.write();
  testing_support::write_file(dir_.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
  testing_support::write_file(dir_.file("KESTREL.DAT"), testing_support::help_bytes(help_topics()));
}

double reindex_ms(const CapacityFolder& folder) {
  state::SharedState s;
  testing_support::open_data_set(s, folder.data_dir());
  const auto t0 = std::chrono::steady_clock::now();
  try {
    db::REINDEX(s);
  } catch (const base::BackToMenu&) {
  }
  // Taken before the files are closed; opening and closing them stay outside the time.
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  db::close_record_files(s);
  return ms;
}

// counts_back in the job benchmark waits for the player count on screen, and an old count left in
// place would end that wait too early.
void CapacityFolder::forget_counts() const {
  const std::string path = data_dir() + "/CHARTER.DBR";
  std::string bytes = testing_support::read_file(path);
  const auto& fields = db::file_table(state::CHARTER).fields;
  for (int field : {db::field::kCharterNtPl, db::field::kCharterNtAd, db::field::kCharterNtTm,
                    db::field::kCharterNtLg, db::field::kCharterNtSp}) {
    const auto& row = fields[static_cast<std::size_t>(field)];
    // As many zero bytes as the field is long, so the offsets of the other fields still hold.
    bytes.replace(static_cast<std::size_t>(row.offset), static_cast<std::size_t>(row.length),
                  std::string(static_cast<std::size_t>(row.length), '\0'));
  }
  testing_support::write_file(path, bytes);
}

}  // namespace bench
