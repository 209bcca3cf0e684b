// 20 Downs held in the tag browser over a slow serial line (a relay between the
// program and the emulator paced at 9,600 and 56,000 baud): how long after the last key
// the screen settles, against the target of half a second, and the bytes the same keys
// make over a fast line, which a writer that queued every frame would send. The screen
// then must show what the fast line shows. The former build, when the run has one, is
// held to the same keys beside it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "capacity_data.h"
#include "figures.h"
#include "pty_session.h"

namespace bench {
namespace {

namespace keys = e2e::keys;
using Clock = std::chrono::steady_clock;

constexpr int kHeldDowns = 20;
// A held key repeats about 30 times a second.
constexpr int kRepeatMs = 33;
// Output that stops for this long has settled.
constexpr auto kSettled = std::chrono::milliseconds(300);
constexpr int kSlowTimeoutMs = 60000;
constexpr double kTargetSeconds = 0.5;

struct Held {
  double settled_s = -1;                // from the last key to the last byte of output
  std::size_t bytes = 0;                // what the held keys made the program send
  std::vector<e2e::ScreenCell> screen;  // the screen once settled
};

// Waits until the output has been still for kSettled; the time of its last byte.
Clock::time_point last_output(e2e::PtyScreen& pty) {
  Clock::time_point last = Clock::now();
  std::size_t seen = pty.output().size();
  const Clock::time_point give_up = last + std::chrono::milliseconds(kSlowTimeoutMs);
  while (Clock::now() - last < kSettled && Clock::now() < give_up) {
    pty.pump(5);
    if (pty.output().size() != seen) {
      seen = pty.output().size();
      last = Clock::now();
    }
  }
  return last;
}

Held hold_downs(const CapacityFolder& folder, int baud, const std::string& binary) {
  e2e::PtyScreen::Options o = program_in(folder.path(), binary);
  o.baud = baud;
  e2e::PtyScreen pty(o);
  if (!pty.wait_until([&] { return main_menu_shown(pty); }, kSlowTimeoutMs)) return {};
  for (std::string_view step :
       {std::string_view("G"), std::string_view("P"), std::string_view("x"), keys::kEnter}) {
    pty.send(step);
    last_output(pty);
  }
  if (!pty.wait_for_text("Marked=", kSlowTimeoutMs)) return {};
  last_output(pty);
  // Held from the first entry: 15 within the page, then scrolling.
  const std::size_t start = pty.output().size();
  for (int i = 0; i < kHeldDowns; ++i) {
    pty.send(keys::kDown);
    if (i + 1 < kHeldDowns) pty.pump(kRepeatMs);
  }
  const Clock::time_point last_key = Clock::now();
  const Clock::time_point settled = last_output(pty);
  Held h;
  h.settled_s = std::chrono::duration<double>(settled - last_key).count();
  h.bytes = pty.output().size() - start;
  h.screen = snapshot(pty).cells;
  return h;
}

bool same_screen(const std::vector<e2e::ScreenCell>& a, const std::vector<e2e::ScreenCell>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].glyph != b[i].glyph || a[i].bg != b[i].bg ||
        (a[i].glyph != U' ' && a[i].fg != b[i].fg)) {
      return false;
    }
  }
  return true;
}

// The former build held to the same keys on the same line, when the run has one: this
// build's settling time against its.
void add_former_figure(const CapacityFolder& folder, int baud, const Held& ours) {
  if (former_binary().empty()) return;
  const Held former = hold_downs(folder, baud, former_binary());
  if (former.settled_s <= 0) return;
  char measured[96];
  std::snprintf(measured, sizeof measured, "%.2f s vs %.2f s (%zu B vs %zu B sent)", ours.settled_s,
                former.settled_s, ours.bytes, former.bytes);
  add_figure({std::to_string(kHeldDowns) + " Downs held on a " + std::to_string(baud) +
                  "-baud line: the screen settled after the last key vs the former build",
              measured, ours.settled_s / former.settled_s, 1, false});
}

void BM_HeldDownsOnASlowLine(benchmark::State& state) {
  CapacityFolder folder;
  for (auto _ : state) {
    const Held fast = hold_downs(folder, 0, kestrel_binary());
    for (int baud : {9600, 56000}) {
      const Held slow = hold_downs(folder, baud, kestrel_binary());
      if (slow.settled_s < 0 || fast.settled_s < 0) {
        state.SkipWithError("the tag browser did not come up");
        return;
      }
      if (!same_screen(slow.screen, fast.screen)) {
        state.SkipWithError("the slow line's screen is not the fast line's");
        return;
      }
      const double queued_s = static_cast<double>(fast.bytes) * 10 / baud;
      char measured[160];
      std::snprintf(measured, sizeof measured,
                    "%.2f s vs %.2f s (%zu B sent; every frame queued: %zu B, %.1f s)",
                    slow.settled_s, kTargetSeconds, slow.bytes, fast.bytes, queued_s);
      add_figure({std::to_string(kHeldDowns) + " Downs held on a " + std::to_string(baud) +
                      "-baud line: the screen settled after the last key vs its target",
                  measured, slow.settled_s / kTargetSeconds, 1, false});
      add_former_figure(folder, baud, slow);
    }
  }
}
BENCHMARK(BM_HeldDownsOnASlowLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
