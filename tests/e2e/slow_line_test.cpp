// A key held over a slow serial line: the screen ends as over a fast one, without
// playing back a frame for every key (at most one frame waits for the terminal).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "pty_screen.h"
#include "suite/state_file.h"
#include "support/fixtures.h"

namespace {

using testing_support::TempDir;

constexpr int kDowns = 30;
constexpr int kRepeatMs = 33;  // a held key repeats about 30 times a second
constexpr int kSlowTimeoutMs = 60000;
// Output still to come starts within this; none by then: the screen is drawn.
constexpr int kQuietMs = 1000;

// The tag browser of 40 teams, at the first.
struct Browser {
  e2e::PtyScreen pty;
  std::size_t before_keys = 0;
  Browser(const std::string& folder, int baud) : pty(options(folder, baud)) {
    EXPECT_TRUE(pty.wait_for_text("Teams: 40", kSlowTimeoutMs)) << pty.dump();
    pty.send("GT");
    EXPECT_TRUE(pty.wait_for_text("W A R N I N G !!!", kSlowTimeoutMs)) << pty.dump();
    pty.send(e2e::keys::kEnter);
    EXPECT_TRUE(pty.wait_for_text("Marked=", kSlowTimeoutMs)) << pty.dump();
    pty.wait_for_quiet(300, kQuietMs);
  }
  static e2e::PtyScreen::Options options(const std::string& folder, int baud) {
    e2e::PtyScreen::Options o;
    o.argv = {e2e::kestrel_binary()};
    o.cwd = folder;
    o.env = {{suite::kStateVariable, ""}};
    o.baud = baud;
    return o;
  }
  // The Down key held: the bytes it made the program send until `done`.
  std::size_t hold_down(const std::function<bool()>& done) {
    const std::size_t start = pty.output().size();
    for (int i = 0; i < kDowns; ++i) {
      pty.send(e2e::keys::kDown);
      pty.pump(kRepeatMs);
    }
    EXPECT_TRUE(pty.wait_until(done, kSlowTimeoutMs)) << pty.dump();
    pty.wait_for_quiet(300, kQuietMs);
    return pty.output().size() - start;
  }
};

// A folder of 40 teams; each program has its own (a second one would find the first's
// folder lock).
void fill(const TempDir& dir) {
  std::filesystem::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  for (int i = 1; i <= 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "TEAM %02d", i);
    data.add(state::TEAMS).set("IDNO", "T" + std::to_string(i)).set("NAME", name);
  }
  data.write();
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
}

TEST(SlowLine, AHeldKeyEndsOnTheSameScreenWithoutABacklog) {
  TempDir fast_dir;
  TempDir slow_dir;
  fill(fast_dir);
  fill(slow_dir);
  Browser fast(fast_dir.path(), 0);
  const std::size_t fast_bytes = fast.hold_down([] { return true; });
  Browser slow(slow_dir.path(), 9600);
  const std::size_t slow_bytes = slow.hold_down([&] { return slow.pty.dump() == fast.pty.dump(); });
  EXPECT_EQ(slow.pty.dump(), fast.pty.dump());
  for (int row = 4; row <= 21; ++row) {
    EXPECT_EQ(slow.pty.cell(row, 20).bg, fast.pty.cell(row, 20).bg) << "row " << row;
  }
  // A frame per key would take the same bytes as over the fast line; the line takes a
  // frame in about four repeats of the key.
  EXPECT_LT(slow_bytes * 2, fast_bytes) << slow_bytes << " B against " << fast_bytes << " B";
}

}  // namespace
