// The GlobalEdit pull-down starts the global edit on each item's file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/control.h"
#include "console/pc_keys.h"
#include "shell/main_menu.h"
#include "suite/state_file.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

namespace keys = console::keys;

// Runs the test inside a directory of its own, as the program runs in its folder.
class InDirectory {
 public:
  // The old directory is saved before the change, so the destructor can go back to it.
  explicit InDirectory(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }
  // A copy would change the directory back a second time, perhaps in the middle of a test.
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

TEST(GlobalEditMenu, EachItemWarnsThenBrowsesItsFile) {
  struct Case {
    const char* letter;
    const char* heading;
  };
  const Case cases[] = {
      {"P", "[S:  LAST, FIRST - PLAYER   :LEAGUE  :TEAM NAME :AG]"},
      {"A", "[S:  LAST, FIRST - ADULTS   :POSITION"},
      {"T", "[IDNO:LEAGUE:TEAM NAME :  SPONSER NAME                :COLOR ]"},
      {"L", "[GP:NAME  : AGES:#TEAMS]"},
      {"S", "[SPONSOR'S NAME]"},
  };
  testing_support::TempDir dir;
  testing_support::DataSet data(dir.path());
  // One record in each file gives each browser an entry to list.
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) data.add(f).set(0, "AB");
  data.write();
  // Declared after `dir`, so it is destroyed first and the process has left the directory before
  // `dir` goes.
  const InDirectory cwd(dir.path());
  unsetenv(suite::kStateVariable);
  state::SharedState s;
  testing_support::open_data_set(s, dir.path());
  testing_support::ScriptedSession session;
  auto& term = session.term();
  int seen = 0;
  for (const Case& c : cases) {
    term.type("G").type(c.letter).then(
        [&] { EXPECT_EQ(session.text(5, 24, 18), "W A R N I N G !!! ") << c.letter; });
    term.key(keys::kEnter);
    // Only these two items ask for a sort order. The std::string makes this a comparison of text,
    // not of pointers.
    if (std::string(c.letter) == "P" || std::string(c.letter) == "A") term.type("1");
    term.then([&] {
      ++seen;
      EXPECT_NE(session.row(4).find(c.heading), std::string::npos) << c.letter;
    });
    term.key(keys::kEsc);
  }
  // The keys for all the items are queued by now; the menu loops until the script runs out, which
  // ends it with this exception.
  EXPECT_THROW(shell::run(s), base::TerminalClosed);
  // Shows that the heading checks really ran, once for each item.
  EXPECT_EQ(seen, 5);
}

}  // namespace
