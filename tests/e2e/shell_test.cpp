// The real program in a pty: the main menu on a data set, Quit, and a hand-over to a
// stand-in of the main program that started it.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/specs.h"
#include "inherited_files.h"
#include "pty_screen.h"
#include "state/shared_state.h"
#include "suite/state_file.h"
#include "support/fixtures.h"

namespace {

using testing_support::TempDir;

// A folder as a user keeps it: KS.INI naming the DATA folder beside it.
void make_folder(const TempDir& dir) {
  std::filesystem::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS");
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  data.add(state::PLAYER).set("NAME", "BAKER, SUE");
  data.write();
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
}

TEST(ShellEndToEnd, TheMainMenuComesUpAndQuitEndsWithTheReminder) {
  TempDir dir;
  make_folder(dir);
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.env = {{suite::kStateVariable, ""}};
  e2e::PtyScreen pty(options);
  // The screen may arrive in pieces: wait for its last parts.
  ASSERT_TRUE(pty.wait_until([&] {
    return pty.row_text(2).find("  Reindex  GlobalEdit  Quit") != std::string::npos &&
           pty.row_text(24).find("DATA\\") != std::string::npos && pty.cell(2, 4).bg == 6;
  })) << pty.dump();
  EXPECT_EQ(pty.cell(1, 1).glyph, U'\u2552');  // the bar's frame: single sides, double top
  EXPECT_EQ(pty.cell(2, 4).bg, 6);             // the first title highlighted
  EXPECT_NE(pty.row_text(24).find("Players: 2"), std::string::npos) << pty.dump();
  EXPECT_NE(pty.row_text(24).find("DATA\\"), std::string::npos) << pty.dump();

  pty.send("G");
  ASSERT_TRUE(pty.wait_for_text("Zero out Player STATISTICS")) << pty.dump();
  pty.send(e2e::keys::kEsc);  // a lone Esc: wait for it to close before typing on
  ASSERT_TRUE(
      pty.wait_until([&] { return pty.row_text(7).find("STATISTICS") == std::string::npos; }));
  pty.send("QQ");
  ASSERT_TRUE(pty.wait_for_text("REMEMBER TO BACKUP YOUR DATA FILES OFTEN!")) << pty.dump();
  EXPECT_EQ(pty.wait_for_exit(), 0);
  // The counters went back into the charter record, with today's edit stamp.
  const auto charter = testing_support::read_record(dir.file("DATA"), state::CHARTER, 1);
  EXPECT_EQ(charter.integer(db::field::kCharterNtPl), 2);
  EXPECT_NE(charter.date(db::field::kCharterLastEdit), "");
}

TEST(ShellEndToEnd, TheMainProgramGetsTheStateItHandedOverBack) {
  TempDir dir;
  make_folder(dir);
  std::filesystem::copy_file(STANDIN_PROGRAM, dir.file("HARRIER.EXE"));

  // Fill the state as the main program would, with the record files open for the child.
  state::SharedState s;
  testing_support::open_data_set(s, dir.file("DATA"));
  s.program_dir = "";
  s.request_code = 7;
  s.heading = "SPRING SEASON";
  e2e::keep_record_files_for_exec(s);
  const std::string state_path = dir.file("handed.state");
  testing_support::write_file(state_path, suite::format_state(s));

  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.env = {{suite::kStateVariable, state_path}, {"TMPDIR", dir.path()}};
  e2e::PtyScreen pty(options);
  ASSERT_TRUE(pty.wait_for_text("Players: 2")) << pty.dump();
  EXPECT_FALSE(std::filesystem::exists(state_path));  // taken over and removed
  pty.send("QM");
  EXPECT_EQ(pty.wait_for_exit(), 0) << pty.dump();

  const std::string got = testing_support::read_file(dir.file("RECEIVED.TXT"));
  EXPECT_EQ(got.substr(0, got.find('\n')), "valid") << got;
  EXPECT_NE(got.find("request_code 7\n"), std::string::npos) << got;
  EXPECT_NE(got.find("heading \"SPRING SEASON\"\n"), std::string::npos) << got;
  for (int c = 1; c <= state::kFileCount; ++c) {
    const std::string line = "channel " + std::to_string(c) + " ";
    EXPECT_NE(got.find(line), std::string::npos) << got;
    EXPECT_EQ(got.find(line + "unreadable"), std::string::npos) << got;
    close(s.channels[c].fd);
  }
}

TEST(ShellEndToEnd, ASiblingThatCannotBeStartedLeavesTheMenuWorking) {
  // Executable, but no program this system can run: the exec fails after the terminal
  // was already handed back, so it has to be taken again.
  TempDir dir;
  make_folder(dir);
  testing_support::write_file(dir.file("PLOVER.EXE"), "MZ not a program here");
  std::filesystem::permissions(dir.file("PLOVER.EXE"), std::filesystem::perms::owner_all);
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.env = {{suite::kStateVariable, ""}};
  e2e::PtyScreen pty(options);
  ASSERT_TRUE(pty.wait_for_text("Players: 2")) << pty.dump();
  pty.send("QO");
  ASSERT_TRUE(pty.wait_for_text("CANNOT RUN `PLOVER.EXE'")) << pty.dump();
  pty.send(e2e::keys::kEnter);
  // The whole menu is drawn again and single keys reach it at once.
  ASSERT_TRUE(pty.wait_until([&] {
    return pty.cell(1, 1).glyph == U'\u2552' &&
           pty.row_text(2).find("  Reindex  GlobalEdit  Quit") != std::string::npos &&
           pty.row_text(24).find("Players: 2") != std::string::npos;
  })) << pty.dump();
  EXPECT_EQ(pty.modes().c_lflag & (ICANON | ECHO), 0u);
  // Mouse reporting is on again after the terminal was handed back.
  const std::string& out = pty.output();
  const auto handed_back = out.rfind("\x1b[?1000l");
  ASSERT_NE(handed_back, std::string::npos);
  EXPECT_NE(out.find("1000h", handed_back), std::string::npos);  // the library joins 1006 in
  EXPECT_NE(out.find("\x1b[?1003h", handed_back), std::string::npos);
  pty.send("Q");
  ASSERT_TRUE(pty.wait_for_text("Other/Utilities Menu")) << pty.dump();
  pty.send("Q");
  ASSERT_TRUE(pty.wait_for_text("REMEMBER TO BACKUP YOUR DATA FILES OFTEN!")) << pty.dump();
  EXPECT_EQ(pty.wait_for_exit(), 0);
}

}  // namespace
