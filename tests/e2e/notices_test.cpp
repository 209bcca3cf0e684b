// The lines the program leaves as it gives the terminal back, on terminals with an
// alternate screen (left for the user's own) and without one (the program's screen
// stays in view): the farewell after Quit and the notice of a hand-over, each shown
// once, where the user looks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "pty_screen.h"
#include "state/shared_state.h"
#include "suite/state_file.h"
#include "support/fixtures.h"

namespace {

using testing_support::TempDir;

struct Term {
  const char* name;
  bool alternate_screen;
};
void PrintTo(const Term& t, std::ostream* os) { *os << t.name; }

const Term kTerms[] = {
    {"xterm-256color", true}, {"tmux-256color", true}, {"screen", true},
    {"linux", false},         {"vt220", false},
};

// KS.INI naming DATA beside it, with a few records.
void make_folder(const TempDir& dir) {
  std::filesystem::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS");
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  data.write();
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
}

std::unique_ptr<e2e::PtyScreen> start(const TempDir& dir, const Term& term) {
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.term = term.name;
  options.env = {{suite::kStateVariable, ""}};
  return std::make_unique<e2e::PtyScreen>(options);
}

bool in_main_menu(const e2e::PtyScreen& pty) {
  return pty.row_text(24).find("Players: 1") != std::string::npos &&
         pty.row_text(2).find("Quit") != std::string::npos &&
         pty.row_text(5) == std::string(80, ' ');
}

int times_shown(const e2e::PtyScreen& pty, std::string_view text) {
  const std::string screen = pty.dump();
  int n = 0;
  for (auto at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) ++n;
  return n;
}

class NoticesOn : public testing::TestWithParam<Term> {};

INSTANTIATE_TEST_SUITE_P(Terms, NoticesOn, testing::ValuesIn(kTerms), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
});

// Quit's reminder once, and below it the backups the run made (a reindex makes one)
// and the command that puts one back.
TEST_P(NoticesOn, QuitLeavesTheFarewellOnceWithTheRunsBackups) {
  TempDir dir;
  make_folder(dir);
  auto pty = start(dir, GetParam());
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  pty->send("\r\r");  // Reindex All Files
  ASSERT_TRUE(pty->wait_until([&] {
    return in_main_menu(*pty) && std::filesystem::exists(dir.file("DATA/BACKUP"));
  })) << pty->dump();
  pty->send("QQ");
  ASSERT_EQ(pty->wait_for_exit(), 0) << pty->dump();
  pty->pump(50);
  EXPECT_EQ(times_shown(*pty, "REMEMBER TO BACKUP YOUR DATA FILES OFTEN!"), 1) << pty->dump();
  const std::string backups = std::filesystem::canonical(dir.file("DATA")).string();
  EXPECT_EQ(times_shown(*pty, "THIS RUN MADE 1 BACKUP IN " + backups + "/BACKUP/"), 1)
      << pty->dump();
  EXPECT_EQ(times_shown(*pty, "TO LIST THEM OR PUT ONE BACK: kestrel-restore " + backups), 1)
      << pty->dump();
  // The user's shell goes on below the farewell.
  EXPECT_EQ(pty->cursor().row, 6) << pty->dump();
}

// A run that made no backup keeps the farewell as it was.
TEST_P(NoticesOn, QuitWithoutBackupsSaysOnlyTheReminder) {
  TempDir dir;
  make_folder(dir);
  auto pty = start(dir, GetParam());
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  pty->send("QQ");
  ASSERT_EQ(pty->wait_for_exit(), 0) << pty->dump();
  pty->pump(50);
  EXPECT_EQ(times_shown(*pty, "REMEMBER TO BACKUP YOUR DATA FILES OFTEN!"), 1) << pty->dump();
  EXPECT_EQ(times_shown(*pty, "BACKUP IN"), 0) << pty->dump();
}

// The sibling starts after the terminal is given back: its notice stays in view then,
// once, while the sibling (here one that shows nothing) starts.
TEST_P(NoticesOn, TheHandOverNoticeStaysInViewWhileTheSiblingStarts) {
  TempDir dir;
  make_folder(dir);
  testing_support::write_file(dir.file("PLOVER.EXE"), "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(dir.file("PLOVER.EXE"), std::filesystem::perms::owner_all);
  auto pty = start(dir, GetParam());
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  pty->send("QO");
  ASSERT_EQ(pty->wait_for_exit(), 0) << pty->dump();
  pty->pump(50);
  EXPECT_EQ(times_shown(*pty, " Loading PLOVER .... "), 1) << pty->dump();
  if (GetParam().alternate_screen) {
    EXPECT_TRUE(pty->row_text(1).starts_with(" Loading PLOVER .... ")) << pty->dump();
  } else {
    EXPECT_TRUE(pty->row_text(24).starts_with("\u2502 Loading PLOVER .... ")) << pty->dump();
  }
}

}  // namespace

// On a slow line every frame is followed by a status question. The answer to the last
// one is read before the terminal is given back, not typed into the program that gets
// it next (here a sibling that keeps whatever arrives as its input).
TEST(NoticesSlowLine, TheLastStatusAnswerIsNotLeftForTheSibling) {
  TempDir dir;
  make_folder(dir);
  testing_support::write_file(dir.file("PLOVER.EXE"),
                              "#!/bin/sh\nstty -icanon -echo min 0 time 10\n"
                              "dd bs=256 count=1 of=typed 2>/dev/null\nexit 0\n");
  std::filesystem::permissions(dir.file("PLOVER.EXE"), std::filesystem::perms::owner_all);
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.term = "xterm-256color";
  options.env = {{suite::kStateVariable, ""}};
  options.baud = 9600;
  e2e::PtyScreen pty(options);
  ASSERT_TRUE(pty.wait_until([&] { return in_main_menu(pty); })) << pty.dump();
  pty.send("QO");
  ASSERT_EQ(pty.wait_for_exit(), 0) << pty.dump();
  ASSERT_TRUE(std::filesystem::exists(dir.file("typed"))) << pty.dump();
  EXPECT_EQ(testing_support::read_file(dir.file("typed")), "");
}
