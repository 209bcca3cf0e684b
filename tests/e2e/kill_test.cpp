// The real program killed (SIGKILL) at random moments of a reindex and of an automatic
// global edit over files filled to their capacity. After every kill each file still
// loads, every record is its old or its new bytes, and each index and deleted-record
// list is the old or the new one; the folder check finds nothing that Reindex All Files
// does not mend, and nothing once it has run.
//
// CTest kills each job at a modest number of moments; KESTREL_KILL_POINTS=N kills it at
// N moments (docs/reliability.md gives the figures of a run with 200 and more).

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "base/control.h"
#include "db/index.h"
#include "db/integrity.h"
#include "db/records.h"
#include "db/reindex.h"
#include "db/specs.h"
#include "pty_screen.h"
#include "state/shared_state.h"
#include "suite/state_file.h"
#include "support/file_check.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::TempDir;

int kill_points() {
  const char* n = std::getenv("KESTREL_KILL_POINTS");
  return n != nullptr ? std::max(1, std::atoi(n)) : 12;
}

// Every index as big as the index buffer allows, every file filled to it.
constexpr int kCapacity[] = {1, 16, 1048, 942, 1250, 2031};

// A folder as a user keeps it: KS.INI naming DATA beside it, DATA at capacity, with a
// deleted record now and then and index files that a reindex will change.
void make_full_folder(const TempDir& dir, bool stale) {
  fs::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  data.charter().set(db::field::kCharterAgeCutoff, "07/31/95");
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) {
    if (f != state::LEAGUE) data.max_records(f, kCapacity[f]);
    for (int n = 0; n < kCapacity[f]; ++n) {
      // Names that sort in another order than the records stand in.
      const std::string name = "N" + std::to_string((n * 7919) % 10007);
      testing_support::Record& r = data.add(f).set(0, name);
      if (f == state::PLAYER) r.set("DUES", 10.0 + n % 40).set("PAID", 5.0);
      if (n % 97 == 13) r.deleted();
    }
  }
  data.write();
  // The indexes and deleted-record lists as another program left them: out of date.
  for (int f = state::LEAGUE; stale && f <= state::SPONSORS; ++f) {
    const std::string base = dir.file("DATA/" + std::string(db::file_name(f)));
    const std::string index = testing_support::read_file(base + ".DBI");
    testing_support::write_file(base + ".DBI", std::string(index.rbegin(), index.rend()));
    testing_support::write_file(base + ".DEL", testing_support::del_bytes({1, 2}));
  }
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
}

void copy_folder(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A job as typed: the keys up to its last prompt (each waited for), then the last key.
struct KillJob {
  const char* name;
  std::vector<std::pair<std::string, std::string>> steps;  // keys, then the text to wait for
  std::string last;
  bool stale = false;  // start from indexes that the job will rebuild
};

// Live records of a full file: every 97th one is deleted.
int live(int file) {
  int deleted = 0;
  for (int n = 0; n < kCapacity[file]; ++n) deleted += n % 97 == 13 ? 1 : 0;
  return kCapacity[file] - deleted;
}

std::vector<KillJob> jobs() {
  const std::string dues = std::to_string(testing_support::field_number(state::PLAYER, "DUES"));
  return {
      {"Reindex", {}, "\r\r", true},
      {"GlobalEditPlayers",
       {{"G\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r", "W A R N I N G !!!"},
        {"\r", "NAME - TEAM - AGE"},
        {"1", "Marked="},
        {"\x1b[21;3~", "Marked= " + std::to_string(live(state::PLAYER))},
        {"\x1b[20~", "Print List of FIELD'S"},
        {"N\r" + dues + "\r45\r", "Auto or Manual"}},
       "A\r",
       false},
  };
}

bool back_in_menu(e2e::PtyScreen& pty) {
  return pty.row_text(24).find("Leagues:") != std::string::npos &&
         pty.row_text(12) == std::string(80, ' ');
}

// Starts the program in the folder and takes it to the moment before the job's last key.
std::unique_ptr<e2e::PtyScreen> start(const std::string& folder, const KillJob& job) {
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = folder;
  options.env = {{suite::kStateVariable, ""}};
  auto pty = std::make_unique<e2e::PtyScreen>(options);
  if (!pty->wait_until([&] { return back_in_menu(*pty); })) return nullptr;
  for (const auto& [keys, shown] : job.steps) {
    pty->send(keys);
    if (!pty->wait_for_text(shown)) return nullptr;
  }
  return pty;
}

// What keeps a data folder from loading: every record file opened as the calling
// program opens them, every index loaded, every record read.
std::string load_problem(const std::string& data_dir) {
  state::SharedState s;
  try {
    testing_support::open_data_set(s, data_dir);
    for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) {
      s.file = f;
      db::SELECTFILE(s);
      for (int r = 1; r < s.counters[f].nx; ++r) db::GETREC(s, f + 1, f, r);
    }
  } catch (const base::RuntimeError& e) {
    db::close_record_files(s);
    return "run-time error " + std::to_string(e.number);
  } catch (const base::BackToMenu&) {
    db::close_record_files(s);
    return "file error " + std::to_string(s.file_error) + " loading " + s.file_name;
  }
  db::close_record_files(s);
  return "";
}

// What the folder check says of a folder a kill left: a finding that Reindex All Files
// does not mend, or after that reindex any finding at all; "" when there is none.
std::vector<db::Finding> check_findings(const std::string& data_dir) {
  db::FolderBytes bytes;
  db::read_folder(data_dir, bytes);
  return db::check_folder(bytes, {}).kept();
}

std::string check_problem(const std::string& data_dir) {
  auto first_finding = [&](bool any) -> std::string {
    for (const db::Finding& f : check_findings(data_dir)) {
      if (any || f.remedy != db::Remedy::Reindex)
        return f.kind + " in " + f.file + ": " + f.problem;
    }
    return "";
  };
  if (std::string p = first_finding(false); !p.empty()) return "not mended by a reindex: " + p;
  testing_support::ScriptedSession session;
  state::SharedState s;
  try {
    testing_support::open_data_set(s, data_dir);
    db::REINDEX(s);
  } catch (const base::BackToMenu&) {
  } catch (const base::RuntimeError& e) {
    db::close_record_files(s);
    return "the reindex failed: run-time error " + std::to_string(e.number);
  }
  db::close_record_files(s);
  if (std::string p = first_finding(true); !p.empty()) return "left after a reindex: " + p;
  return "";
}

// The record, index and deleted-record files (the change log carries times).
testing_support::Snapshot data_files(testing_support::Snapshot files) {
  std::erase_if(files, [](const auto& f) {
    const std::string& name = f.first;
    return name.size() < 4 ||
           (name.substr(name.size() - 4) != ".DBR" && name.substr(name.size() - 4) != ".DBI" &&
            name.substr(name.size() - 4) != ".DEL");
  });
  return files;
}

class KillDuringJob : public ::testing::TestWithParam<KillJob> {};

TEST_P(KillDuringJob, EveryKillLeavesEveryFileLoadingAndWhole) {
  const KillJob& job = GetParam();
  TempDir pristine;
  make_full_folder(pristine, job.stale);
  testing_support::Expectation expected(testing_support::snapshot(pristine.file("DATA")));
  // Out-of-date indexes are what the folder check is there to find.
  EXPECT_EQ(check_findings(pristine.file("DATA")).empty(), !job.stale);

  // The job run to its end, timed: the kills fall anywhere within that time.
  TempDir reference;
  copy_folder(pristine.path(), reference.path());
  auto pty = start(reference.path(), job);
  ASSERT_TRUE(pty) << "the job did not come to its last prompt";
  const auto began = Clock::now();
  pty->send(job.last);
  // A job may be over within one frame: its end is when the redrawn menu has gone out.
  constexpr int kQuietMs = 150;
  ASSERT_TRUE(pty->wait_for_quiet(kQuietMs, 60000)) << pty->dump();
  const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
      Clock::now() - began - std::chrono::milliseconds(kQuietMs));
  ASSERT_TRUE(back_in_menu(*pty)) << pty->dump();
  pty.reset();
  const testing_support::Snapshot finished = testing_support::snapshot(reference.file("DATA"));
  ASSERT_TRUE(finished != expected.old_files()) << "the job changed nothing";
  expected.allow(finished);

  std::mt19937 random(20261223);
  std::uniform_int_distribution<long> moment(0, duration.count());
  const int points = kill_points();
  int damaged = 0;
  int untouched = 0;  // killed before the job's first write
  int done = 0;       // killed after its last
  const testing_support::Snapshot old_data = data_files(expected.old_files());
  const testing_support::Snapshot new_data = data_files(finished);
  for (int k = 0; k < points; ++k) {
    TempDir run;
    copy_folder(pristine.path(), run.path());
    auto victim = start(run.path(), job);
    ASSERT_TRUE(victim) << "kill " << k << ": the job did not come to its last prompt";
    const long at = moment(random);
    victim->send(job.last);
    std::this_thread::sleep_for(std::chrono::microseconds(at));
    victim->signal(SIGKILL);
    EXPECT_EQ(victim->wait_for_exit(), 128 + SIGKILL);
    victim.reset();
    const testing_support::Snapshot now = data_files(testing_support::snapshot(run.file("DATA")));
    untouched += now == old_data ? 1 : 0;
    done += now == new_data ? 1 : 0;
    // A copy the killed run was writing may stay; the next replacement removes it.
    std::vector<std::string> problems = expected.damage(run.file("DATA"), true);
    if (std::string p = load_problem(run.file("DATA")); !p.empty())
      problems.push_back("does not load: " + p);
    if (std::string p = check_problem(run.file("DATA")); !p.empty())
      problems.push_back("check: " + p);
    if (!problems.empty() && ++damaged <= 5) {
      ADD_FAILURE() << job.name << ", kill " << k << " after " << at << " us: " << problems.front();
    }
  }
  EXPECT_EQ(damaged, 0);
  std::cout << "[ kill ] " << job.name << ": " << points << " kill points over "
            << duration.count() / 1000 << " ms: " << untouched << " before the first write, "
            << points - untouched - done << " in the middle, " << done << " after the last; "
            << damaged << " damaged\n";
}

void PrintTo(const KillJob& job, std::ostream* os) { *os << job.name; }

INSTANTIATE_TEST_SUITE_P(Jobs, KillDuringJob, ::testing::ValuesIn(jobs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
