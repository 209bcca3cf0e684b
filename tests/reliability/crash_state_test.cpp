// Every job recorded once, then every state a power cut could leave during it (or a
// seeded sample of them) recovered as the user would and judged by the health check:
// sound, mended by Reindex All Files, or mended by a backup that is there. A backup the
// change log named is never missing or damaged after that.
//
// The sample's seed is printed; KESTREL_CRASH_SEED=<seed> draws the same states again,
// KESTREL_CRASH_STATES=<n> draws n of them (every state, when a job has no more), and
// KESTREL_CRASH_LIST=1 prints each job's operations.

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "crash_check.h"
#include "crash_states.h"
#include "db/backup.h"
#include "db/change_log.h"
#include "db/plan.h"
#include "db/restore.h"
#include "db/specs.h"
#include "job_scripts.h"
#include "recording_fs.h"
#include "support/fixtures.h"
#include "walk.h"

namespace {

using reliability::CrashState;
using reliability::FsOp;
using reliability::Keys;
using reliability::Recording;
using reliability::Verdict;
using testing_support::TempDir;

// States tried per job; fewer under the sanitizers, where each costs several times more,
// and on Windows, where under wine every file call is a round trip to the wine server.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSample = 500;
#elif defined(_WIN32)
constexpr std::size_t kSample = 300;
#else
constexpr std::size_t kSample = 2000;
#endif

// One job of the test: the folder before it, and the job run over a copy of that folder
// with `host` as the host's file system.
struct CrashJob {
  std::string name;
  std::function<void(const TempDir& before)> prepare;
  std::function<void(const std::string& before, const std::string& dir, sys::FileSystem& host)>
      run;
  friend void PrintTo(const CrashJob& job, std::ostream* os) { *os << job.name; }
};

void small_data_set(const TempDir& dir) {
  testing_support::DataSet data(dir.path());
  reliability::build_data(data);
  data.write();
}

void stale_data_set(const TempDir& dir) {
  testing_support::DataSet data(dir.path());
  reliability::build_data(data);
  data.write();
  reliability::make_stale(dir, data);
}

// Enough players that one's NAME spans a 512-byte boundary of PLAYER.DBR (record 18:
// bytes 7157..7181 hold 7168), so a power cut can tear the field itself.
void players_across_a_sector(const TempDir& dir) {
  testing_support::DataSet data(dir.path());
  reliability::build_data(data);
  for (int n = 0; n < 16; ++n)
    data.add(state::PLAYER).set("NAME", "PLAYER, NUMBER " + std::to_string(n)).set("DUES", 20.0);
  data.max_records(state::PLAYER, 24);
  data.write();
}

// A job typed at the main menu of a program started by the suite's main program.
CrashJob menu_job(std::string name, Keys start, Keys keys,
                  std::function<void(const TempDir&)> prepare = small_data_set) {
  reliability::JobScript script;
  script.name = name;
  script.start = std::move(start);
  script.job = std::move(keys);
  auto run = [script](const std::string& before, const std::string& dir, sys::FileSystem& host) {
    const reliability::RunResult r = reliability::run_script(script, before, {}, nullptr, nullptr,
                                                             &host, dir);
    ASSERT_TRUE(r.crash.empty()) << r.crash;
    ASSERT_TRUE(r.back_in_menu && !r.ran_out) << r.screen;
    ASSERT_TRUE(r.messages.empty()) << r.messages.front();
  };
  return {std::move(name), std::move(prepare), run};
}

// A backup of the data files made a year before, then the players changed since.
void data_set_with_backup(const TempDir& dir) {
  small_data_set(dir);
  std::vector<std::string> names;
  for (int f = state::CHARTER; f < state::kFileCount; ++f) {
    for (const char* part : {".DBR", ".DBI", ".DEL"})
      names.push_back(std::string(db::file_name(f)) + part);
  }
  const std::time_t a_year_ago = std::time(nullptr) - 365 * 24 * 3600;
  ASSERT_EQ(db::make_backup(dir.path(), "reindex", names, a_year_ago).error, 0);
  testing_support::DataSet later(dir.path());
  reliability::build_data(later);
  later.add(state::PLAYER).set("NAME", "EVANS, SUE").set("DUES", 35.0);
  later.write();
}

// kestrel-restore putting the oldest backup back: its check, the backup of the files as
// they are, the restore through its journal.
void restore_oldest(const std::string& before, const std::string& dir, sys::FileSystem& host) {
  reliability::copy_files(before, dir);
  const sys::ScopedFileSystem installed(host);
  db::BackupInfo info;
  const std::vector<std::string> backups = db::list_backups(dir);
  ASSERT_FALSE(backups.empty());
  ASSERT_EQ(db::check_backup(dir, backups.front(), info), "");
  std::vector<std::string> names;
  for (const db::BackupFile& f : info.files) names.push_back(f.name);
  const db::BackupResult now = db::make_backup(dir, db::kRestoreJob, names, std::time(nullptr));
  ASSERT_EQ(now.error, 0);
  ASSERT_EQ(db::restore_with_journal(dir, info, now.info.folder), "");
}

// A plan of changes applied as the tools apply it: a player's PAID, and another's NAME,
// a key field, so that PLAYER is reindexed too.
void apply_a_plan(const std::string& before, const std::string& dir, sys::FileSystem& host) {
  reliability::copy_files(before, dir);
  const sys::ScopedFileSystem installed(host);
  const db::Plan plan =
      db::make_plan(dir, "import-PLAYER",
                    {{state::PLAYER, 1, reliability::field(state::PLAYER, "PAID"), "45"},
                     {state::PLAYER, 3, reliability::field(state::PLAYER, "NAME"), "ZED, AL"}});
  ASSERT_FALSE(plan.refused()) << db::problem_lines(plan).front();
  const db::Applied done = db::apply_plan(plan, "kestrel-import");
  ASSERT_TRUE(done.applied) << done.problem;
}

using reliability::automatic_edit;
using reliability::automatic_key_edit;
using reliability::fee_group;
using reliability::field;
using reliability::global_item;
using reliability::kEnter;
using reliability::kSpace;
using reliability::manual_edit;

// The jobs covered: one row each.
std::vector<CrashJob> jobs() {
  return {
      menu_job("ReindexAllFiles", kEnter + kEnter, {}, stale_data_set),
      menu_job("GlobalEditPlayersAutomatic", global_item(6),
               automatic_edit("2", field(state::PLAYER, "DUES"), "40")),
      menu_job("GlobalEditPlayerNamesAutomatic", global_item(6),
               automatic_key_edit("1", field(state::PLAYER, "NAME"), "RENAMED, ALL"),
               players_across_a_sector),
      menu_job("GlobalEditAdultsManual", global_item(7),
               manual_edit("1", field(state::ADULTS, "NAME"), "BROWN, KIM", "YN") + kSpace),
      menu_job("RecalcLeagueAges", global_item(1), kSpace + kSpace),
      menu_job("ChangeFees", global_item(2),
               fee_group("05", "08", "35.00") + fee_group("09", "12", "45.00") + kEnter + kEnter +
                   kEnter + kSpace + kSpace),
      menu_job("ZeroPaid", global_item(5), kSpace + kSpace),
      {"RestoreBackup", data_set_with_backup, restore_oldest},
      {"PlanApply", small_data_set, apply_a_plan},
  };
}

// The seed of the states drawn: the one asked for, else a new one.
std::uint64_t seed() {
  if (const char* asked = std::getenv("KESTREL_CRASH_SEED")) return std::strtoull(asked, nullptr, 10);
  return std::random_device{}();
}

std::size_t sample_size() {
  const char* asked = std::getenv("KESTREL_CRASH_STATES");
  return asked != nullptr ? std::strtoull(asked, nullptr, 10) : kSample;
}

// For every prefix, the backups the change log had named before the stop: a user who
// read the log may count on them.
std::vector<std::vector<std::string>> promised_backups(const Recording& recording) {
  std::vector<std::vector<std::string>> promised{{}};
  std::string log;
  for (const FsOp& op : recording.ops) {
    if (op.kind == FsOp::Kind::Write &&
        reliability::file_name(recording, op.file) == std::string(db::kLogName)) {
      log += op.bytes;
    }
    promised.push_back(reliability::backups_named(log));
  }
  return promised;
}

class CrashStates : public ::testing::TestWithParam<CrashJob> {};

TEST_P(CrashStates, EveryStateIsSoundOrMendedByReindexOrByABackupThatIsThere) {
  const CrashJob& job = GetParam();
  TempDir before;
  job.prepare(before);
  TempDir run;
  reliability::RecordingFileSystem recorder(run.path());
  job.run(before.path(), run.path(), recorder);
  if (HasFatalFailure()) return;
  const Recording& recording = recorder.recording();
  ASSERT_FALSE(recording.ops.empty());
  if (std::getenv("KESTREL_CRASH_LIST") != nullptr)
    std::cout << reliability::describe(recording, {recording.ops.size(), {}}) << "\n";

  const reliability::CrashChecker checker(before.path());
  const reliability::FolderImage finished = reliability::read_image(run.path());
  const reliability::FolderImage image = reliability::read_image(before.path());
  const std::uint64_t drawn_with = seed();
  const std::size_t sample = sample_size();
  const std::vector<CrashState> states =
      reliability::crash_states(recording, static_cast<double>(sample), sample, drawn_with);
  const auto promised = promised_backups(recording);

  // One folder for every state, rewritten only where the next state differs.
  TempDir scratch;
  const std::string dir = scratch.file("state");
  reliability::write_image(image, dir);
  reliability::FolderImage there = image;
  std::map<Verdict::Kind, long> verdicts;
  long torn = 0;
  for (const CrashState& state : states) {
    const reliability::FolderImage left = reliability::crash_image(recording, state, image);
    reliability::CrashChecker::State known{promised[state.prefix], nullptr,
                                           reliability::torn_field(left, image, recording)};
    if (state.prefix == recording.ops.size()) known.finished = &finished;
    if (!known.torn.empty()) ++torn;
    reliability::update_image(left, there, dir);
    const Verdict verdict = checker.judge(dir, known);
    there = reliability::read_image(dir);
    const long alike = ++verdicts[verdict.kind];
    if (verdict.kind == Verdict::Kind::Unrecoverable && alike <= 3) {
      ADD_FAILURE() << job.name << " (seed " << drawn_with << "): " << verdict.why << "\n"
                    << reliability::describe(recording, state);
    }
  }
  std::cout << "[ crash ] " << job.name << ": " << recording.ops.size() << " operations, "
            << reliability::count_states(recording) << " states, " << states.size()
            << " tried (seed " << drawn_with << "): " << verdicts[Verdict::Kind::Sound]
            << " sound, " << verdicts[Verdict::Kind::NeedsReindex] << " need Reindex, "
            << verdicts[Verdict::Kind::CutShortNamed] << " named cut short with their backup, "
            << verdicts[Verdict::Kind::FromBackup] << " mended from a backup, "
            << verdicts[Verdict::Kind::Unrecoverable] << " unrecoverable, " << torn
            << " with a torn field\n";
  EXPECT_EQ(verdicts[Verdict::Kind::Unrecoverable], 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, CrashStates, ::testing::ValuesIn(jobs()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
