// Bytes sent to the terminal per key, over scripted sessions of the real program on
// the capacity data set under four terminal types: for each kind of key the median
// against its target, with the fewest bytes a writer of changed cells alone needs (the
// cell model of frame_cost.h) and, when the run has one, the former build on the same
// keys beside it; and for keys that change a few rows, a repaint of the whole screen
// against them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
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
  Session(const CapacityFolder& folder, const Term& term, const std::string& binary,
          bool first_frame)
      : term_(term), pty_(std::in_place, program_in(folder.path(), binary, term.name)) {
    if (!pty_->wait_until([&] { return main_menu_shown(*pty_); }))
      throw std::runtime_error("no main menu");
    pty_->wait_for_quiet(25, 200);
    if (!first_frame) return;
    Tally& first = tally("the first frame at start-up");
    first.sent.push_back(pty_->output().size());
    first.minimum.push_back(minimum_full_paint(snapshot(*pty_)).total());
  }
  e2e::PtyScreen& pty() { return *pty_; }
  // Ends the program, its figures kept: the folder takes one program at a time.
  void end() { pty_.reset(); }
  // A key that only gets to the place measured.
  void go(std::string_view bytes) {
    pty_->send(bytes);
    pty_->wait_for_quiet(25, 2000);
  }
  void key(std::string_view bytes, const std::string& kind, bool few_rows = false) {
    KeyStep step = press(*pty_, bytes, kind);
    Tally& t = tally(kind);
    t.sent.push_back(step.sent);
    t.minimum.push_back(step.minimum.total());
    t.few_rows = few_rows;
  }
  void repaint() { repaint_ = full_repaint(*pty_); }

  // The figures of every kind of key, each beside the former build's on the same keys
  // when there is one; then the kind where this build fares worst against it.
  void report(const std::string& where, const Session* former) const {
    double worst = 0;
    std::string worst_text;
    for (const std::string& kind : order_) {
      const Tally& t = tallies_.at(kind);
      const std::size_t sent = median(t.sent);
      const std::size_t target = target_of(kind, term_.bce);
      const std::string what = std::string(term_.name) + ": " + kind + " (" +
                               std::to_string(t.sent.size()) + " keys), median bytes per key";
      const std::string model = std::to_string(median(t.minimum)) + " B";
      std::string earlier_text;
      if (const std::size_t earlier = former ? former->median_sent(kind) : 0; earlier > 0) {
        earlier_text = "former build " + std::to_string(earlier) + " B";
        const double ratio = static_cast<double>(sent) / static_cast<double>(earlier);
        if (ratio > worst) {
          worst = ratio;
          worst_text = kind + ": " + std::to_string(sent) + " B vs " + std::to_string(earlier) +
                       " B";
        }
      }
      if (target > 0) {
        add_figure({what + " vs its target",
                    std::to_string(sent) + " B vs " + std::to_string(target) + " B (cell model " +
                        model + (earlier_text.empty() ? "" : ", " + earlier_text) + ")",
                    static_cast<double>(sent) / static_cast<double>(target), 1, false});
      } else {
        add_figure({what + " vs the cell model",
                    std::to_string(sent) + " B vs " + model +
                        (earlier_text.empty() ? "" : " (" + earlier_text + ")"),
                    static_cast<double>(sent) /
                        static_cast<double>(std::max<std::size_t>(median(t.minimum), 1)),
                    1.5, false});
      }
      if (t.few_rows) {
        add_figure({std::string(term_.name) + ": full repaint of the " + where + " vs " + kind,
                    std::to_string(repaint_) + " B vs " + std::to_string(sent) + " B",
                    sent == 0 ? 0.0 : static_cast<double>(repaint_) / static_cast<double>(sent), 10,
                    true});
      }
    }
    if (former == nullptr) return;
    add_figure({std::string(term_.name) + ": " + where +
                    ", the key kind with most bytes against the former build",
                worst_text, worst, 1, false});
  }

 private:
  std::size_t median_sent(const std::string& kind) const {
    const auto t = tallies_.find(kind);
    return t == tallies_.end() ? 0 : median(t->second.sent);
  }
  Tally& tally(const std::string& kind) {
    if (!tallies_.contains(kind)) order_.push_back(kind);
    return tallies_[kind];
  }

  Term term_;
  std::optional<e2e::PtyScreen> pty_;
  std::map<std::string, Tally> tallies_;
  std::vector<std::string> order_;
  std::size_t repaint_ = 0;
};

// Drives one program through the keys measured.
using KeyPath = std::function<void(Session&)>;

// Runs the path under every terminal type, on this build and on the former one when the
// run has it, one after the other on the same folder, and reports them side by side.
void measure(benchmark::State& state, const std::string& where, bool first_frame,
             const KeyPath& path) {
  CapacityFolder folder;
  for (auto _ : state) {
    for (const Term& term : kTerms) {
      try {
        Session ours(folder, term, kestrel_binary(), first_frame);
        path(ours);
        ours.end();
        std::optional<Session> former;
        if (!former_binary().empty()) {
          former.emplace(folder, term, former_binary(), first_frame);
          path(*former);
          former->end();
        }
        ours.report(where, former ? &*former : nullptr);
      } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what());
        return;
      }
    }
  }
}

// The tag browser of the players, then the global edit's next steps: the field list
// question, the field number typed, a number too big refused in a message box.
void tag_browser_keys(Session& s) {
  s.go("G");
  s.go("P");
  s.go("x");           // past the warning
  s.go(keys::kEnter);  // the first sort order
  if (!s.pty().wait_for_text("Marked=")) throw std::runtime_error("no tag browser");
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
}

void menu_keys(Session& s) {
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
}

void help_keys(Session& s) {
  s.key(keys::kF1, "help opens");
  for (int i = 0; i < 8; ++i) s.key(keys::kPgDn, "help PgDn");
  for (int i = 0; i < 8; ++i) s.key(keys::kPgUp, "help PgUp");
  for (int i = 0; i < 4; ++i) s.key(keys::kDown, "help next/previous topic");
  for (int i = 0; i < 4; ++i) s.key(keys::kUp, "help next/previous topic");
}

void BM_TagBrowserKeys(benchmark::State& state) {
  measure(state, "tag browser", true, tag_browser_keys);
}
BENCHMARK(BM_TagBrowserKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MenuKeys(benchmark::State& state) { measure(state, "main menu", false, menu_keys); }
BENCHMARK(BM_MenuKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HelpKeys(benchmark::State& state) { measure(state, "help viewer", false, help_keys); }
BENCHMARK(BM_HelpKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
