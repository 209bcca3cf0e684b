// The global edit in the real program, in a pty: keys and mouse in the tag browser, and
// the changed records' bytes on disk afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pty_screen.h"
#include "suite/state_file.h"
#include "support/fixtures.h"

namespace {

using testing_support::Record;
using testing_support::TempDir;

constexpr std::string_view kF9 = "\x1b[20~";

TEST(GlobalEditEndToEnd, TeamsTaggedWithTheMouseGetTheirNewWonCount) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  const Record cubs = data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS").set("LOST", 2);
  const Record reds = data.add(state::TEAMS).set("IDNO", "T2").set("NAME", "REDS").set("WON", 4);
  const Record mets = data.add(state::TEAMS).set("IDNO", "T3").set("NAME", "METS").set("TIED", 1);
  data.write();
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));

  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.env = {{suite::kStateVariable, ""}};
  e2e::PtyScreen pty(options);
  ASSERT_TRUE(pty.wait_for_text("Teams: 3")) << pty.dump();
  pty.send("GT");
  ASSERT_TRUE(pty.wait_for_text("W A R N I N G !!!")) << pty.dump();
  pty.send(e2e::keys::kEnter);
  ASSERT_TRUE(pty.wait_for_text("[IDNO:LEAGUE:TEAM NAME :")) << pty.dump();
  // A left click on CUBS tags it and moves on, Down passes REDS with the pointer left
  // on CUBS, and the pointer moved down to METS and clicked tags METS.
  pty.send(e2e::sgr_press(0, 5, 12) + e2e::sgr_release(0, 5, 12));
  ASSERT_TRUE(pty.wait_for_text("Marked=    1")) << pty.dump();
  pty.send(e2e::keys::kDown);
  pty.pump(50);
  pty.send(e2e::sgr_motion(6, 12) + e2e::sgr_motion(7, 12));
  pty.send(e2e::sgr_press(0, 7, 12) + e2e::sgr_release(0, 7, 12));
  ASSERT_TRUE(pty.wait_for_text("Marked=    2")) << pty.dump();
  pty.send(kF9);
  ASSERT_TRUE(pty.wait_for_text("Print List of FIELD'S")) << pty.dump();
  pty.send("N\r5\r3\r");
  ASSERT_TRUE(pty.wait_for_text("Auto or Manual")) << pty.dump();
  pty.send("A\r");
  ASSERT_TRUE(pty.wait_for_text("Teams: 3")) << pty.dump();  // back in the main menu
  pty.send("QQ");
  EXPECT_EQ(pty.wait_for_exit(), 0) << pty.dump();

  Record cubs_after = cubs;
  cubs_after.set("WON", 3).set("GAMES", 5.0).set("PCT", 0.6);
  Record mets_after = mets;
  mets_after.set("WON", 3).set("GAMES", 4.0).set("PCT", 0.75);
  const std::string data_dir = dir.file("DATA");
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::TEAMS, 2), cubs_after.bytes());
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::TEAMS, 3), reds.bytes());
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::TEAMS, 4), mets_after.bytes());
}

}  // namespace
