// Bytes sent to the terminal per key, over scripted sessions of the real program on
// the capacity data set under four terminal types: for each kind of key the median
// against its target, with the fewest bytes a writer of changed cells alone needs (the
// cell model of frame_cost.h) beside it; and for keys that change a few rows, a
// repaint of the whole screen against them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "capacity_data.h"
#include "figures.h"
#include "pty_session.h"

namespace bench {
namespace {

namespace keys = e2e::keys;

constexpr std::string_view kF9 = "\x1b[20~";

// The terminal types measured, and whether erased cells take the pen's colour there.
struct Term {
  const char* name;
  bool bce;
};
constexpr Term kTerms[] = {{"xterm-256color", true},
                           {"linux", true},
                           {"tmux-256color", false},
                           {"screen-256color", false}};

// Median bytes per key at most, where erased cells take the pen's colour and where
// they do not.
struct Target {
  const char* kind;
  std::size_t with_bce;
  std::size_t without_bce;
};
// The targets are for xterm-256color and linux; tmux and screen have their own where
// scrolling, not erasing, brings them down (0: none, compared with the cell model).
constexpr Target kTargets[] = {
    {"the first frame at start-up", 1200, 2772},
    {"browser Down/Up scrolling the list", 160, 185},
    {"browser Down/Up within the page", 120, 125},
    {"browser PgDn", 640, 0},
    {"browser PgUp", 525, 0},
    {"browser Home", 690, 0},
    {"browser End", 700, 0},
    {"typing in the line editor", 15, 0},
    {"the work area cleared between job steps", 110, 0},
    {"message box opens", 240, 0},
    {"message box closes", 110, 0},
    {"pull-down opens", 715, 775},
    {"pull-down closes", 65, 477},
    {"help PgDn", 870, 1035},
};

std::size_t target_of(const std::string& kind, bool bce) {
  for (const Target& t : kTargets) {
    if (kind == t.kind) return bce ? t.with_bce : t.without_bce;
  }
  return 0;
}

std::size_t median(std::vector<std::size_t> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Tally {
  std::vector<std::size_t> sent;
  std::vector<std::size_t> minimum;
  bool few_rows = false;
};

class Session {
 public:
  // With `first_frame`, what the start sent counts as a key of its own.
  Session(const CapacityFolder& folder, const Term& term, bool first_frame = false)
      : term_(term), pty_(program_in(folder.path(), kestrel_binary(), term.name)) {
    if (!pty_.wait_until([&] { return main_menu_shown(pty_); }))
      throw std::runtime_error("no main menu");
    pty_.wait_for_quiet(25, 200);
    if (!first_frame) return;
    Tally& first = tally("the first frame at start-up");
    first.sent.push_back(pty_.output().size());
    first.minimum.push_back(minimum_full_paint(snapshot(pty_)).total());
  }
  e2e::PtyScreen& pty() { return pty_; }
  // A key that only gets to the place measured.
  void go(std::string_view bytes) {
    pty_.send(bytes);
    pty_.wait_for_quiet(25, 2000);
  }
  void key(std::string_view bytes, const std::string& kind, bool few_rows = false) {
    KeyStep step = press(pty_, bytes, kind);
    Tally& t = tally(kind);
    t.sent.push_back(step.sent);
    t.minimum.push_back(step.minimum.total());
    t.few_rows = few_rows;
  }
  void repaint() { repaint_ = full_repaint(pty_); }

  void report(const std::string& where) const {
    for (const std::string& kind : order_) {
      const Tally& t = tallies_.at(kind);
      const std::size_t sent = median(t.sent);
      const std::size_t target = target_of(kind, term_.bce);
      const std::string what = std::string(term_.name) + ": " + kind + " (" +
                               std::to_string(t.sent.size()) + " keys), median bytes per key";
      const std::string model = " (cell model " + std::to_string(median(t.minimum)) + " B)";
      if (target > 0) {
        add_figure({what + " vs its target",
                    std::to_string(sent) + " B vs " + std::to_string(target) + " B" + model,
                    static_cast<double>(sent) / static_cast<double>(target), 1, false});
      } else {
        add_figure({what + " vs the cell model",
                    std::to_string(sent) + " B vs " + std::to_string(median(t.minimum)) + " B",
                    static_cast<double>(sent) / static_cast<double>(std::max<std::size_t>(
                                                    median(t.minimum), 1)),
                    1.5, false});
      }
      if (t.few_rows) {
        add_figure({std::string(term_.name) + ": full repaint of the " + where + " vs " + kind,
                    std::to_string(repaint_) + " B vs " + std::to_string(sent) + " B",
                    sent == 0 ? 0.0 : static_cast<double>(repaint_) / static_cast<double>(sent),
                    10, true});
      }
    }
  }

 private:
  Tally& tally(const std::string& kind) {
    if (!tallies_.contains(kind)) order_.push_back(kind);
    return tallies_[kind];
  }

  Term term_;
  e2e::PtyScreen pty_;
  std::map<std::string, Tally> tallies_;
  std::vector<std::string> order_;
  std::size_t repaint_ = 0;
};

// The tag browser of the players, then the global edit's next steps: the field list
// question, the field number typed, a number too big refused in a message box.
void BM_TagBrowserKeys(benchmark::State& state) {
  CapacityFolder folder;
  for (auto _ : state) {
    for (const Term& term : kTerms) {
      Session s(folder, term, true);
      s.go("G");
      s.go("P");
      s.go("x");           // past the warning
      s.go(keys::kEnter);  // the first sort order
      if (!s.pty().wait_for_text("Marked=")) {
        state.SkipWithError("no tag browser");
        return;
      }
      constexpr int kPage = 16;
      for (int i = 1; i < kPage; ++i) s.key(keys::kDown, "browser Down/Up within the page", true);
      for (int i = 0; i < 85; ++i) s.key(keys::kDown, "browser Down/Up scrolling the list");
      for (int i = 1; i < kPage; ++i) s.key(keys::kUp, "browser Down/Up within the page", true);
      for (int i = 0; i < 20; ++i) s.key(keys::kUp, "browser Down/Up scrolling the list");
      for (int i = 0; i < 20; ++i) s.key(keys::kPgDn, "browser PgDn");
      for (int i = 0; i < 20; ++i) s.key(keys::kPgUp, "browser PgUp");
      s.key(keys::kEnd, "browser End");
      s.key(keys::kHome, "browser Home");
      s.repaint();
      s.go(keys::kF10);  // one player tagged
      s.go(kF9);         // done: the field list question
      s.key("N", "typing in the line editor");
      s.key(keys::kEnter, "the work area cleared between job steps");
      for (int i = 0; i < 5; ++i) {
        s.key("9", "typing in the line editor");
        s.key("9", "typing in the line editor");
        s.key(keys::kEnter, "message box opens");
        s.go("");  // the second tone of its beep
        s.key(keys::kEnter, "message box closes");
      }
      s.report("tag browser");
    }
  }
}
BENCHMARK(BM_TagBrowserKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MenuKeys(benchmark::State& state) {
  CapacityFolder folder;
  for (auto _ : state) {
    for (const Term& term : kTerms) {
      Session s(folder, term);
      for (int i = 0; i < 2; ++i) {
        s.key(keys::kRight, "menu bar Right/Left", true);
        s.key(keys::kRight, "menu bar Right/Left", true);
        s.key(keys::kLeft, "menu bar Right/Left", true);
        s.key(keys::kLeft, "menu bar Right/Left", true);
      }
      s.key(keys::kRight, "menu bar Right/Left", true);
      for (int i = 0; i < 5; ++i) {
        s.key(keys::kEnter, "pull-down opens");
        s.key(keys::kEsc, "pull-down closes");
      }
      s.key(keys::kEnter, "pull-down opens");
      for (int i = 0; i < 9; ++i) s.key(keys::kDown, "pull-down Down/Up", true);
      for (int i = 0; i < 9; ++i) s.key(keys::kUp, "pull-down Down/Up", true);
      s.repaint();
      s.report("main menu");
    }
  }
}
BENCHMARK(BM_MenuKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HelpKeys(benchmark::State& state) {
  CapacityFolder folder;
  for (auto _ : state) {
    for (const Term& term : kTerms) {
      Session s(folder, term);
      s.key(keys::kF1, "help opens");
      for (int i = 0; i < 8; ++i) s.key(keys::kPgDn, "help PgDn");
      for (int i = 0; i < 8; ++i) s.key(keys::kPgUp, "help PgUp");
      for (int i = 0; i < 4; ++i) s.key(keys::kDown, "help next/previous topic");
      for (int i = 0; i < 4; ++i) s.key(keys::kUp, "help next/previous topic");
      s.report("help viewer");
    }
  }
}
BENCHMARK(BM_HelpKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
