// Bytes sent to the terminal per key, over scripted sessions of the real program on
// the capacity data set under three terminal types, against the fewest bytes the same
// change of screen needs; and for keys that change a few rows, against a repaint of the
// whole screen.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "capacity_data.h"
#include "figures.h"
#include "pty_session.h"

namespace bench {
namespace {

namespace keys = e2e::keys;

// Running sums for one kind of key in one session; report() turns them into averages and ratios.
struct Tally {
  int keys = 0;
  std::size_t sent = 0;
  std::size_t minimum = 0;
  bool few_rows = false;
};

// The terminal types measured: xterm's, tmux's and the Linux console's.
const char* const kTerms[] = {"xterm-256color", "tmux-256color", "linux"};

// One run of the program under one terminal type. Keys sent with go() leave the tallies alone,
// while key() adds to them. repaint() has to come before report(), and on the screen that the
// few-row kinds should be compared with, because report() uses the stored size.
class Session {
 public:
  Session(const CapacityFolder& folder, const std::string& term)
      : term_(term), pty_(program_in(folder.path(), kestrel_binary(), term)) {
    // Start-up output must be over before the first key, or its bytes would be counted as that
    // key's.
    if (!pty_.wait_until([&] { return main_menu_shown(pty_); }))
      throw std::runtime_error("no main menu");
    pty_.wait_for_quiet(25, 200);
  }
  e2e::PtyScreen& pty() { return pty_; }
  // A key that only gets to the place measured.
  void go(std::string_view bytes) {
    pty_.send(bytes);
    pty_.wait_for_quiet(25, 2000);
  }
  void key(std::string_view bytes, const std::string& kind, bool few_rows = false) {
    KeyStep step = press(pty_, bytes, kind);
    Tally& t = tallies_[kind];
    // The map sorts by name, so the order of first use is kept separately for the report. A kind
    // enters this list only together with its first key, so the division by t.keys in report()
    // never meets a zero.
    if (t.keys == 0) order_.push_back(kind);
    ++t.keys;
    t.sent += step.sent;
    t.minimum += step.minimum.total();
    t.few_rows = few_rows;
  }
  void repaint() { repaint_ = full_repaint(pty_); }

  void report(const std::string& where) const {
    for (const std::string& kind : order_) {
      const Tally& t = tallies_.at(kind);
      const double per_key = static_cast<double>(t.sent) / t.keys;
      // The printed byte counts are whole-number averages, but the ratio comes from the totals.
      // With 100 keys, 4250 bytes sent and a minimum of 3000, the text is "42 B vs 30 B" and the
      // ratio about 1.42, within the target of 1.5.
      add_figure(
          {term_ + ": bytes per key, " + kind + " (" + std::to_string(t.keys) +
               " keys), vs the minimum",
           std::to_string(t.sent / t.keys) + " B vs " + std::to_string(t.minimum / t.keys) + " B",
           t.minimum == 0 ? 0.0 : static_cast<double>(t.sent) / static_cast<double>(t.minimum), 1.5,
           false});
      if (t.few_rows) {
        // This ratio runs the other way: the repaint is divided by the bytes per key and should be
        // at least 10, so larger is better.
        add_figure({term_ + ": full repaint of the " + where + " vs " + kind,
                    std::to_string(repaint_) + " B vs " + std::to_string(t.sent / t.keys) + " B",
                    per_key == 0 ? 0.0 : static_cast<double>(repaint_) / per_key, 10, true});
      }
    }
  }

 private:
  std::string term_;
  e2e::PtyScreen pty_;
  std::map<std::string, Tally> tallies_;
  std::vector<std::string> order_;
  std::size_t repaint_ = 0;
};

// Each terminal type gets a fresh session, so its tallies start from zero. The opening keys go
// through go() because they only lead to the browser.
void BM_TagBrowserKeys(benchmark::State& state) {
  CapacityFolder folder;
  for (auto _ : state) {
    for (const char* term : kTerms) {
      Session s(folder, term);
      s.go("G");
      s.go("P");
      s.go("x");           // past the warning
      s.go(keys::kEnter);  // the first sort order
      if (!s.pty().wait_for_text("Marked=")) {
        state.SkipWithError("no tag browser");
        return;
      }
      // Presses 1 to 15 count as moves within the page and 16 to 100 as scrolling, which makes 15
      // and 85 keys. The two are kept apart because a scroll changes far more of the screen than a
      // moving highlight does.
      constexpr int kPage = 16;
      for (int i = 1; i <= 100; ++i) {
        if (i < kPage) {
          s.key(keys::kDown, "browser Down within the page", true);
        } else {
          s.key(keys::kDown, "browser Down scrolling the list");
        }
      }
      for (int i = 0; i < 20; ++i) s.key(keys::kPgDn, "browser PgDn");
      s.key(keys::kEnd, "browser End");
      s.key(keys::kHome, "browser Home");
      s.repaint();
      s.report("tag browser");
    }
  }
}
// A single iteration, since each pass over the terminal types adds its own rows to the figures.
BENCHMARK(BM_TagBrowserKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MenuKeys(benchmark::State& state) {
  CapacityFolder folder;
  for (auto _ : state) {
    for (const char* term : kTerms) {
      Session s(folder, term);
      // Each round goes two to the right and two back, so it ends where it began. The extra Right
      // afterwards makes nine keys of this kind and leaves the bar one place along for Enter.
      for (int i = 0; i < 2; ++i) {
        s.key(keys::kRight, "menu bar Right/Left", true);
        s.key(keys::kRight, "menu bar Right/Left", true);
        s.key(keys::kLeft, "menu bar Right/Left", true);
        s.key(keys::kLeft, "menu bar Right/Left", true);
      }
      s.key(keys::kRight, "menu bar Right/Left", true);
      s.key(keys::kEnter, "pull-down opens");
      for (int i = 0; i < 9; ++i) s.key(keys::kDown, "pull-down Down/Up", true);
      for (int i = 0; i < 9; ++i) s.key(keys::kUp, "pull-down Down/Up", true);
      // Taken while the pull-down is still open and before the move to the next menu, so the
      // repaint covers the same screen as the Down and Up keys just measured.
      s.repaint();
      s.key(keys::kRight, "pull-down to the next menu");
      s.key(keys::kLeft, "pull-down to the next menu");
      s.report("main menu");
    }
  }
}
BENCHMARK(BM_MenuKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HelpKeys(benchmark::State& state) {
  CapacityFolder folder;
  for (auto _ : state) {
    for (const char* term : kTerms) {
      Session s(folder, term);
      s.key(keys::kF1, "help opens");
      // As many pages up as down, within the 120-line topic that help_topics() makes long enough
      // for paging.
      for (int i = 0; i < 8; ++i) s.key(keys::kPgDn, "help PgDn/PgUp");
      for (int i = 0; i < 8; ++i) s.key(keys::kPgUp, "help PgDn/PgUp");
      s.repaint();
      // The help file holds five topics, so four steps are enough to get from the first to the
      // last.
      for (int i = 0; i < 4; ++i) s.key(keys::kDown, "help next/previous topic");
      for (int i = 0; i < 4; ++i) s.key(keys::kUp, "help next/previous topic");
      s.report("help viewer");
    }
  }
}
BENCHMARK(BM_HelpKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
