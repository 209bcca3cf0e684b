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

#include "db/change_log.h"
#include "job_driver.h"
#include "job_scripts.h"
#include "support/fixtures.h"
#include "system/folder_lock.h"
#include "walk.h"

namespace {

using reliability::automatic_edit;
using reliability::automatic_key_edit;
using reliability::fee_group;
using reliability::field;
using reliability::global_item;
using reliability::JobScript;
using reliability::kEnter;
using reliability::Keys;
using reliability::kSpace;
using reliability::RunResult;
using reliability::text_keys;
using testing_support::Fault;
using testing_support::FsCall;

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
  reliability::build_data(data);
  data.write();
  if (c.stale) reliability::make_stale(pristine, data);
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
