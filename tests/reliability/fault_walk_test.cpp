// Every job run through the main menu with the N-th file call failing, for every N:
// the program stays up (back in the main menu, or an error reported as Quit reports
// it), a failure is never passed over in silence, and every record, index and
// deleted-record list is its old or a new version.

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "console/pc_keys.h"
#include "db/change_log.h"
#include "db/specs.h"
#include "job_driver.h"
#include "support/fixtures.h"
#include "system/folder_lock.h"
#include "walk.h"

namespace {

namespace keys = console::keys;
using reliability::JobScript;
using reliability::Keys;
using reliability::RunResult;
using reliability::text_keys;
using testing_support::Fault;
using testing_support::FsCall;

const Keys kEnter{{keys::kEnter, 0}};
const Keys kDown{{0, keys::kDown}};
const Keys kSpace{{' ', 0}};

Keys times(const Keys& k, int n) {
  Keys out;
  for (int i = 0; i < n; ++i) out = out + k;
  return out;
}

// The GlobalEdit pull-down's item n.
Keys global_item(int n) { return text_keys("G") + times(kDown, n - 1) + kEnter; }

// A global edit in automatic mode: warning, (sort order), tag all, no field list, the
// field and its new value.
Keys automatic_edit(const char* order, int field, const char* value) {
  Keys k = kEnter;
  if (order != nullptr) k = k + text_keys(order);
  k = k + Keys{{0, keys::kAltF10}, {0, keys::kF9}};
  k = k + text_keys("N") + kEnter + text_keys(std::to_string(field)) + kEnter;
  return k + text_keys(value) + kEnter + text_keys("A") + kEnter;
}

// An edit of a field of the index key ends on the screen of the rebuilt index.
Keys automatic_key_edit(const char* order, int field, const char* value) {
  return automatic_edit(order, field, value) + kSpace;
}

Keys fee_group(const char* start, const char* end, const char* fee) {
  return text_keys(start) + kEnter + text_keys(end) + kEnter +
         Keys{{keys::kCtrlY, 0}, {0, keys::kHome}} + text_keys(fee) + kEnter;
}

int field(int file, const char* label) { return testing_support::field_number(file, label); }

// A small data set with something to do for every job: live and deleted records in
// every file, players of several ages, a cut-off date, small capacities.
void build_data(testing_support::DataSet& data) {
  using db::field::kPlayerDob;
  using db::field::kPlayerLgAge;
  data.charter().set(db::field::kCharterAgeCutoff, "07/31/95").set(0, "RIVER VALLEY YOUTH");
  data.add(state::LEAGUE).set(0, "A").set(1, "MINORS");
  data.add(state::LEAGUE).set(0, "B").set(1, "MAJORS");
  data.add(state::TEAMS).set("IDNO", "0001").set("NAME", "CUBS").set("WON", 2).set("LOST", 1);
  data.add(state::TEAMS).set("IDNO", "0002").set("NAME", "GONE").deleted();
  data.add(state::TEAMS).set("IDNO", "0003").set("NAME", "REDS").set("WON", 1);
  data.add(state::ADULTS).set("NAME", "SMITH, ANN").set("TEAM", "CUBS");
  data.add(state::ADULTS).set("NAME", "JONES, BOB");
  data.add(state::PLAYER)
      .set("NAME", "ADAMS, TOM")
      .set(kPlayerDob, "03/15/85")
      .set(kPlayerLgAge, "09")
      .set("DUES", 30.0)
      .set("PAID", 10.0)
      .set("OWES", 20.0);
  data.add(state::PLAYER).set("NAME", "GONE, AL").set(kPlayerDob, "03/15/85").deleted();
  data.add(state::PLAYER)
      .set("NAME", "CRUZ, ANN")
      .set(kPlayerDob, "01/10/88")
      .set(kPlayerLgAge, "7")
      .set("DUES", 25.0)
      .set("FUND RAISER", 5.0);
  data.add(state::PLAYER)
      .set("NAME", "DOE, JIM")
      .set(kPlayerDob, "03/15/89")
      .set(kPlayerLgAge, "06");
  data.add(state::SPONSORS).set(0, "ACME HARDWARE");
  data.add(state::SPONSORS).set(0, "BAKERY");
  data.max_records(state::TEAMS, 6);
  data.max_records(state::ADULTS, 6);
  data.max_records(state::PLAYER, 7);
  data.max_records(state::SPONSORS, 6);
}

// Index files and deleted-record lists left over from other contents, so a reindex
// has something to change.
void make_stale(const testing_support::TempDir& dir, const testing_support::DataSet& data) {
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) {
    const std::string base = dir.file(std::string(db::file_name(f)));
    const int mx = data.max_records(f);
    testing_support::write_file(base + ".DBI", testing_support::index_bytes(f, {}, mx, 'X'));
    testing_support::write_file(base + ".DEL", testing_support::del_bytes({5, 6, 7, 8, 9, 10}));
  }
}

struct WalkCase {
  JobScript script;
  bool stale = false;
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.script.name; }
};

WalkCase job(std::string name, Keys start, Keys keys, bool stale = false) {
  JobScript script;
  script.name = std::move(name);
  script.start = std::move(start);
  script.job = std::move(keys);
  return {script, stale};
}

std::vector<WalkCase> cases() {
  const int pl_dues = field(state::PLAYER, "DUES");
  const int ad_team = field(state::ADULTS, "TEAM");
  const int tm_won = field(state::TEAMS, "WON");
  const int sp_name = 0;
  JobScript alone;
  alone.name = "StartAloneAndQuit";
  alone.closing = text_keys("QQ");
  alone.stand_alone = true;
  return {
      job("Reindex", kEnter + kEnter, {}, true),
      job("GlobalEditPlayers", global_item(6), automatic_edit("2", pl_dues, "40")),
      job("GlobalEditAdults", global_item(7), automatic_key_edit("1", ad_team, "REDS")),
      job("GlobalEditTeams", global_item(8), automatic_edit(nullptr, tm_won, "5")),
      job("GlobalEditLeagues", global_item(9), automatic_key_edit(nullptr, 1, "JUNIORS")),
      job("GlobalEditSponsors", global_item(10), automatic_key_edit(nullptr, sp_name, "ZENITH")),
      job("RecalcLeagueAges", global_item(1), kSpace + kSpace),
      job("ChangeFees", global_item(2),
          fee_group("05", "08", "35.00") + fee_group("09", "12", "45.00") + kEnter + kEnter +
              kEnter + kSpace + kSpace),
      job("ZeroStatistics", global_item(3), kSpace + kSpace),
      job("ZeroFundRaiser", global_item(4), kSpace + kSpace),
      job("ZeroPaid", global_item(5), kSpace + kSpace),
      {alone, false},
  };
}

// The fault kinds walked: each errno once and for good, and short writes that are
// continued, cut short, or hit a full disk. CTest walks a share of them; with
// KESTREL_FAULT_WALK=full every kind is walked.
std::vector<Fault> fault_kinds() {
  const char* walk = std::getenv("KESTREL_FAULT_WALK");
  const bool full = walk != nullptr && std::string(walk) == "full";
  std::vector<Fault> kinds;
  for (int err : {EIO, ENOSPC, EACCES}) {
    for (bool persistent : {false, true}) {
      const bool share = (err == EIO && !persistent) || (err == ENOSPC && persistent);
      if (full || share) kinds.push_back({FsCall::Any, 0, err, persistent, false, false});
    }
  }
  if (full) kinds.push_back({FsCall::AnyWrite, 0, 0, false, true, false});
  kinds.push_back({FsCall::AnyWrite, 0, ENOSPC, false, true, true});
  kinds.push_back({FsCall::AnyWrite, 0, ENOSPC, true, true, false});
  return kinds;
}

// The ways the program reports a failed file call.
bool is_error_report(const std::string& message) {
  for (const char* start :
       {"KESTREL V1.4 - Error:", "ProBas ERROR no", "NO BACKUP (", "CHANGE LOG NOT WRITTEN (",
        "PUT DISK WITH `PLOVER'", ".DBI NOT WRITTEN: ", "KS.INI CANNOT BE READ",
        "DATA FOLDER NOT FOUND", "NO CHARTER.DBR IN",
        "SELF-CHECK AFTER THE REINDEX:", "NO FOLDER LOCK ("}) {
    if (message.find(start) != std::string::npos) return true;
  }
  return false;
}

// A message without the run's own folder and file, so that runs compare.
std::string general(std::string message) {
  const auto at = message.find("/tmp/kestrel-test-");
  if (at != std::string::npos) {
    const auto end = message.find(' ', at);
    message.replace(at, end == std::string::npos ? std::string::npos : end - at, "<data dir>");
  }
  const auto dots = message.find("...");
  if (dots != std::string::npos) {
    const auto end = message.find(' ', dots);
    message.replace(dots, end == std::string::npos ? std::string::npos : end - dots, "<path>");
  }
  return message;
}

// The data files alike, the change log (its lines carry the time) and the lock file aside.
bool same_data(testing_support::Snapshot a, testing_support::Snapshot b) {
  for (std::string_view name : {db::kLogName, sys::kLockName}) {
    a.erase(std::string(name));
    b.erase(std::string(name));
  }
  return a == b;
}

class FaultWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FaultWalk, EveryFailingCallLeavesTheProgramUpAndTheFilesWhole) {
  const WalkCase& c = GetParam();
  testing_support::TempDir pristine;
  testing_support::DataSet data(pristine.path());
  build_data(data);
  data.write();
  if (c.stale) make_stale(pristine, data);
  if (c.script.stand_alone) {
    // A start on its own finds its data directory in KS.INI: the copy it runs in.
    testing_support::KsIni ini;
    ini.data_dir = ".\\";
    testing_support::write_file(pristine.file("KS.INI"), testing_support::ks_ini_bytes(ini));
  }

  // The run without a fault: what a finished job leaves, and every version it writes.
  testing_support::Expectation expected(testing_support::snapshot(pristine.path()));
  testing_support::FaultFileSystem reference;
  const RunResult clean = reliability::run_script(c.script, pristine.path(), Fault{}, nullptr,
                                                  &reference);
  ASSERT_TRUE(clean.crash.empty()) << clean.crash;
  ASSERT_FALSE(clean.ran_out) << clean.screen;
  ASSERT_TRUE(clean.messages.empty()) << clean.messages.front() << "\n" << clean.screen;
  ASSERT_TRUE(c.script.stand_alone ? clean.quit : clean.back_in_menu) << clean.screen;
  ASSERT_TRUE(clean.files != expected.old_files()) << "the job changed nothing";
  expected.allow(clean.files);
  expected.allow(reference);

  long points = 0;
  long reported = 0;
  std::set<std::string> texts;
  std::map<std::string, int> categories;
  int failures = 0;
  for (Fault kind : fault_kinds()) {
    long walk = 0;
    for (int k = 0; k <= static_cast<int>(FsCall::Rmdir); ++k) {
      const auto call = static_cast<FsCall>(k);
      if (kind.call == FsCall::Any || call == FsCall::Write || call == FsCall::Pwrite) {
        walk += reference.calls(call);
      }
    }
    for (long n = 1; n <= walk; ++n) {
      kind.nth = n;
      const RunResult r = reliability::run_script(c.script, pristine.path(), kind, &expected);
      ++points;
      const bool reports = !r.messages.empty() || r.reported_on_screen || r.error_after_quit != 0;
      if (reports) ++reported;
      for (const auto& m : r.messages) texts.insert(general(m));
      std::string problem;
      if (!r.crash.empty()) problem = "crashed: " + r.crash;
      else if (r.ran_out) problem = "stopped at an unexpected prompt";
      else if (!c.script.stand_alone && !r.back_in_menu)
        problem = "never came back to the main menu";
      else if (c.script.stand_alone && !r.quit && r.error_after_quit == 0) problem = "did not end";
      else if (!r.damage.empty()) problem = "damaged: " + r.damage.front();
      else if (r.fired && !reports && !same_data(r.files, clean.files))
        problem = "failed without saying so";
      for (const auto& m : r.messages) {
        if (problem.empty() && !is_error_report(m)) problem = "unexpected message: " + m;
      }
      if (!problem.empty()) {
        // Alike failures at other points count as one kind of failure.
        Fault any_point = kind;
        any_point.nth = 0;
        std::string category = testing_support::describe(any_point) + ": " + problem;
        std::erase_if(category, [](char ch) { return ch >= '0' && ch <= '9'; });
        ++categories[category];
      }
      if (!problem.empty() && ++failures <= 10) {
        ADD_FAILURE() << c.script.name << ", " << testing_support::describe(kind) << ": " << problem
                      << (failures <= 2 ? "\n" + r.screen : "");
      }
    }
  }
  EXPECT_EQ(failures, 0);
  std::cout << "[ walk ] " << c.script.name << ": " << points << " fault points, " << reported
            << " reported, " << failures << " failures, " << texts.size() << " distinct messages\n";
  for (const auto& t : texts) std::cout << "[ walk ]   " << t << "\n";
  for (const auto& [what, count] : categories)
    std::cout << "[ walk ] FAILED " << count << " x " << what << "\n";
}

INSTANTIATE_TEST_SUITE_P(Jobs, FaultWalk, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.script.name; });

}  // namespace
