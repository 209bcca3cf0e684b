// Start-up of the real program in a pty to its first complete main-menu frame, against
// a minimal ncurses program that starts and draws one 80x25 screen; and the peak
// memory of each at that point; and the former build's start, when the run has one.
// Runs alternate between the programs; a start takes a few milliseconds and varies
// with the machine's load, so the medians are of many.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "capacity_data.h"
#include "figures.h"
#include "pty_session.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Works on its own copy, leaving the caller's samples in order. The list must not be empty; an
// even count gives the upper of the two middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A time of 0 marks a start whose screen never appeared.
struct Start {
  double ms = 0;
  long peak_kb = 0;
};

// The clock starts before the pty is created, so launching the process counts towards the time.
// The time is taken before the memory is read, which keeps that reading out of it, and the memory
// is read while the pty object still exists.
Start start(const CapacityFolder& folder, const std::string& binary,
            const std::function<bool(const e2e::PtyScreen&)>& drawn) {
  const Clock::time_point t0 = Clock::now();
  e2e::PtyScreen pty(program_in(folder.path(), binary));
  if (!pty.wait_until([&] { return drawn(pty); })) return {};
  Start s;
  s.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  s.peak_kb = peak_memory_kb(pty.pid());
  return s;
}

bool minimal_drawn(const e2e::PtyScreen& pty) {
  return pty.row_text(25).find("[drawn]") != std::string::npos;
}

void BM_StartUpVsMinimalProgram(benchmark::State& state) {
  CapacityFolder folder;
  std::vector<double> ours, minimal, former, ours_kb, minimal_kb;
  for (auto _ : state) {
    const Start a = start(folder, kestrel_binary(), main_menu_shown);
    const Start b = start(folder, MINIMAL_SCREEN, minimal_drawn);
    if (a.ms <= 0 || b.ms <= 0) {
      state.SkipWithError("a program did not draw its screen");
      return;
    }
    if (!former_binary().empty()) {
      const Start c = start(folder, former_binary(), main_menu_shown);
      if (c.ms > 0) former.push_back(c.ms);
    }
    ours.push_back(a.ms);
    minimal.push_back(b.ms);
    ours_kb.push_back(static_cast<double>(a.peak_kb));
    minimal_kb.push_back(static_cast<double>(b.peak_kb));
    state.SetIterationTime(a.ms / 1000);
  }
  char measured[96];
  std::snprintf(measured, sizeof measured, "%.1f ms vs %.1f ms", median(ours), median(minimal));
  add_figure({"start-up to the first complete main-menu frame vs a minimal ncurses program",
              measured, median(ours) / median(minimal), 1.2, false});
  if (!former.empty()) {
    std::snprintf(measured, sizeof measured, "%.1f ms vs %.1f ms", median(ours), median(former));
    add_figure({"start-up to the first complete main-menu frame vs the former build", measured,
                median(ours) / median(former), 0, false});
  }
  std::snprintf(measured, sizeof measured, "%.0f kB vs %.0f kB", median(ours_kb),
                median(minimal_kb));
  add_figure({"peak memory (VmHWM) at that frame vs the minimal program's", measured,
              median(ours_kb) / median(minimal_kb), 2, false});
}
BENCHMARK(BM_StartUpVsMinimalProgram)
    ->Iterations(51)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
