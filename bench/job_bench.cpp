// Long jobs through the real terminal in a pty against the same work headless (the
// same program code in this process, its screen going nowhere): the reindex of all
// files at capacity and an automatic global edit of all 1250 players. Runs alternate
// between the two, and the figure is the ratio of their medians.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/control.h"
#include "capacity_data.h"
#include "console/pc_keys.h"
#include "db/specs.h"
#include "figures.h"
#include "pty_session.h"
#include "shell/main_menu.h"
#include "state/shared_state.h"
#include "system/folder_lock.h"
#include "support/session.h"
#include "timing.h"

namespace bench {
namespace {

namespace pc = console::keys;

// Runs the program in this process with a scripted terminal: `lead_in` queues the keys
// up to the timed one, `timed` the keys of the work; the time runs from the program
// asking for the first timed key to its asking for the next one after the work.
double headless_ms(const CapacityFolder& folder,
                   const std::function<void(console::ScriptedTerminal&)>& lead_in,
                   const std::function<void(console::ScriptedTerminal&)>& timed) {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr || chdir(folder.path().c_str()) != 0) return 0;
  Clock::time_point t0;
  double elapsed = 0;
  {
    testing_support::ScriptedSession session;
    lead_in(session.term());
    session.term().then([&] { t0 = Clock::now(); });
    timed(session.term());
    session.term().then([&] { elapsed = ms_since(t0); });
    state::SharedState s;
    try {
      shell::run(s);
    } catch (const base::TerminalClosed&) {
    }
  }
  // The run keeps the folder's lock for the process; the next run in the pty needs it.
  sys::run_folder_lock() = sys::FolderLock{};
  if (chdir(cwd) != 0) return 0;
  return elapsed;
}

// The same in the pty: the lead-in keys, each waited for, then the timed keys until
// the screen shows that the work is over.
struct PtyRun {
  std::vector<std::string> lead_in;
  std::string timed;
  std::function<bool(const e2e::PtyScreen&)> done;
};

double pty_ms(const CapacityFolder& folder, const PtyRun& run) {
  e2e::PtyScreen pty(program_in(folder.path(), kestrel_binary()));
  if (!pty.wait_until([&] { return main_menu_shown(pty); })) return 0;
  for (const std::string& key : run.lead_in) {
    pty.send(key);
    pty.wait_for_quiet(25, 5000);
  }
  const Clock::time_point t0 = Clock::now();
  pty.send(run.timed);
  if (!pty.wait_until([&] { return run.done(pty); }, 60000)) return 0;
  return ms_since(t0);
}

void compare(benchmark::State& state, const std::string& what,
             const std::function<double()>& in_pty, const std::function<double()>& headless) {
  std::vector<double> pty;
  std::vector<double> quiet;
  for (auto _ : state) {
    const double a = in_pty();
    const double b = headless();
    if (a <= 0 || b <= 0) {
      state.SkipWithError("a run did not finish");
      return;
    }
    pty.push_back(a);
    quiet.push_back(b);
    state.SetIterationTime(a / 1000);
  }
  const double a = median(pty);
  const double b = median(quiet);
  char measured[96];
  std::snprintf(measured, sizeof measured, "%.1f ms vs %.1f ms", a, b);
  add_figure({what + ", in the pty vs headless", measured, a / b, 1.2, false});
}

bool counts_back(const e2e::PtyScreen& pty) {
  return main_menu_shown(pty) && pty.row_text(24).find("Players: 1250") != std::string::npos;
}

void BM_ReindexPtyVsHeadless(benchmark::State& state) {
  CapacityFolder folder;
  auto in_pty = [&] {
    folder.forget_counts();
    return pty_ms(folder, {{"R"}, "R", counts_back});
  };
  auto headless = [&] {
    folder.forget_counts();
    return headless_ms(
        folder, [](console::ScriptedTerminal& t) { t.key('R'); },
        [](console::ScriptedTerminal& t) { t.key('R'); });
  };
  compare(state, "reindex of all files at capacity", in_pty, headless);
}
BENCHMARK(BM_ReindexPtyVsHeadless)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

// Whether the first and the last player both have the amount paid: the pass went
// over every record. A run that did not is no measurement.
double checked(double ms, const CapacityFolder& folder, int paid) {
  for (int record : {2, kPlayers + kPlayers / 49 + 1}) {
    if (testing_support::read_record(folder.data_dir(), state::PLAYER, record)
            .number(db::field::kPlayerPaid) != paid) {
      return 0;
    }
  }
  return ms;
}

// Global edit of PLAYER: every player tagged, PAID set automatically (the amount owed
// is recalculated and the record shown on each). The two sides set different amounts.
void BM_GlobalEditPtyVsHeadless(benchmark::State& state) {
  CapacityFolder folder;
  auto in_pty = [&] {
    const double ms = pty_ms(
        folder, {{"G", "P", "x", "\r", std::string(e2e::keys::kAltF10), "\x1b[20~" /* F9 */, "N",
                  "\r", "13", "\r", "11", "\r", "A"},
                 "\r",
                 [](const e2e::PtyScreen& pty) { return main_menu_shown(pty); }});
    return checked(ms, folder, 11);
  };
  auto headless = [&] {
    const double ms = headless_ms(
        folder,
        [](console::ScriptedTerminal& t) {
          t.key('G').key('P').key('x').key(pc::kEnter).ext(pc::kAltF10).ext(pc::kF9).key('N');
          t.key(pc::kEnter).type("13").key(pc::kEnter).type("12").key(pc::kEnter).key('A');
        },
        [](console::ScriptedTerminal& t) { t.key(pc::kEnter); });
    return checked(ms, folder, 12);
  };
  compare(state, "automatic global edit of 1250 players", in_pty, headless);
}
BENCHMARK(BM_GlobalEditPtyVsHeadless)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
