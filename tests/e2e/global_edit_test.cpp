// The global edit in the real program, in a pty: keys and mouse in the tag browser, and
// the changed records' bytes on disk afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "pty_screen.h"
#include "suite/state_file.h"
#include "support/fixtures.h"

namespace {

using testing_support::Record;
using testing_support::TempDir;

// What xterm sends for F9. Both tests press it in the browser once the marked count is right, to
// go on from tagging to choosing the field to change.
constexpr std::string_view kF9 = "\x1b[20~";
constexpr std::string_view kF3 = "\x1bOR";

// The program started alone in the folder, with a KS.INI that names its DATA folder.
std::unique_ptr<e2e::PtyScreen> start_in(const TempDir& dir) {
  // The program starts as soon as the screen object is made, so the caller must have written the
  // DATA folder before this call; only KS.INI is added here.
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  // Of these options only the working folder leads to the test's own files, so KS.INI has to lie
  // directly in it.
  options.cwd = dir.path();
  options.env = {{suite::kStateVariable, ""}};
  return std::make_unique<e2e::PtyScreen>(options);
}

// Tags the first and third of three teams with the mouse, sets WON on both, then compares whole
// records on disk: the totals that depend on WON must follow, and the team between must stay as it
// was.
TEST(GlobalEditEndToEnd, TeamsTaggedWithTheMouseGetTheirNewWonCount) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  // LOST and TIED differ between the tagged teams so that the recomputed GAMES and PCT differ too.
  const Record cubs = data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS").set("LOST", 2);
  const Record reds = data.add(state::TEAMS).set("IDNO", "T2").set("NAME", "REDS").set("WON", 4);
  const Record mets = data.add(state::TEAMS).set("IDNO", "T3").set("NAME", "METS").set("TIED", 1);
  data.write();
  std::unique_ptr<e2e::PtyScreen> started = start_in(dir);
  e2e::PtyScreen& pty = *started;
  ASSERT_TRUE(pty.wait_for_text("Teams: 3")) << pty.dump();
  pty.send("GT");
  ASSERT_TRUE(pty.wait_for_text("W A R N I N G !!!")) << pty.dump();
  pty.send(e2e::keys::kEnter);
  ASSERT_TRUE(pty.wait_for_text("[IDNO:LEAGUE:TEAM NAME :")) << pty.dump();
  // A left click on CUBS tags it and moves on, Down passes REDS with the pointer left
  // on CUBS, and the pointer moved down to METS and clicked tags METS.
  pty.send(e2e::sgr_press(0, 5, 12) + e2e::sgr_release(0, 5, 12));
  ASSERT_TRUE(pty.wait_for_text("Marked=    1")) << pty.dump();
  // Down tags nothing, so the count stays at 1 and offers no new text to wait for; a short pump
  // stands in for the wait.
  pty.send(e2e::keys::kDown);
  pty.pump(50);
  // Rows 5, 6 and 7 of the screen show CUBS, REDS and METS.
  pty.send(e2e::sgr_motion(6, 12) + e2e::sgr_motion(7, 12));
  pty.send(e2e::sgr_press(0, 7, 12) + e2e::sgr_release(0, 7, 12));
  ASSERT_TRUE(pty.wait_for_text("Marked=    2")) << pty.dump();
  pty.send(kF9);
  ASSERT_TRUE(pty.wait_for_text("Print List of FIELD'S")) << pty.dump();
  // N declines the printed list, 5 picks the WON field and 3 is its new value.
  pty.send("N\r5\r3\r");
  ASSERT_TRUE(pty.wait_for_text("Auto or Manual")) << pty.dump();
  pty.send("A\r");
  ASSERT_TRUE(pty.wait_for_text("Teams: 3")) << pty.dump();  // back in the main menu
  pty.send("QQ");
  // The files are read only after the program has ended, so no write can still be on its way.
  EXPECT_EQ(pty.wait_for_exit(), 0) << pty.dump();

  Record cubs_after = cubs;
  // 3 won and 2 lost make 5 games, and 3 / 5 = 0.6.
  cubs_after.set("WON", 3).set("GAMES", 5.0).set("PCT", 0.6);
  Record mets_after = mets;
  // A tie counts as a game but not as part of a win: 3 won and 1 tied make 4 games, and 3 / 4 =
  // 0.75.
  mets_after.set("WON", 3).set("GAMES", 4.0).set("PCT", 0.75);
  const std::string data_dir = dir.file("DATA");
  // The first record added is number 2 on disk, so the nth one is found at n + 1.
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::TEAMS, 2), cubs_after.bytes());
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::TEAMS, 3), reds.bytes());
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::TEAMS, 4), mets_after.bytes());
}

// Tag by condition: F3 in the browser, LEAGUE = MINORS; then the fee of those players.
TEST(GlobalEditEndToEnd, MinorsTaggedByConditionGetTheirNewFee) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  const Record adams =
      data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("LEAGUE", "MINORS").set("PAID", 10.0);
  const Record baker =
      data.add(state::PLAYER).set("NAME", "BAKER, AL").set("LEAGUE", "MAJORS").set("DUES", 50.0);
  const Record clark =
      data.add(state::PLAYER).set("NAME", "CLARK, ED").set("LEAGUE", "MINORS").set("DUES", 40.0);
  // MINORSX begins with MINORS, so a comparison by prefix would tag DIAZ as well and give 3
  // instead of 2.
  const Record diaz = data.add(state::PLAYER).set("NAME", "DIAZ, LUZ").set("LEAGUE", "MINORSX");
  data.write();
  std::unique_ptr<e2e::PtyScreen> started = start_in(dir);
  e2e::PtyScreen& pty = *started;
  ASSERT_TRUE(pty.wait_for_text("Players: 4")) << pty.dump();
  pty.send("GP");
  ASSERT_TRUE(pty.wait_for_text("W A R N I N G !!!")) << pty.dump();
  pty.send(e2e::keys::kEnter);
  ASSERT_TRUE(pty.wait_for_text("SELECT RECORD SORT")) << pty.dump();
  pty.send("1");
  ASSERT_TRUE(pty.wait_for_text("F3 <IF>")) << pty.dump();
  pty.send(kF3);
  ASSERT_TRUE(pty.wait_for_text("Which FIELD to TEST")) << pty.dump();
  // 21 is the number of the LEAGUE field, which the next prompt confirms by name.
  pty.send("21\r");
  ASSERT_TRUE(pty.wait_for_text("the `LEAGUE: ' Field")) << pty.dump();
  pty.send("\rMINORS\r");  // the comparison as offered: "="
  ASSERT_TRUE(pty.wait_for_text(" 2 MORE RECORDS TAGGED - 2 MEET THE CONDITION ")) << pty.dump();
  pty.send(e2e::keys::kEnter);
  ASSERT_TRUE(pty.wait_for_text("Marked=    2")) << pty.dump();
  pty.send(kF9);
  ASSERT_TRUE(pty.wait_for_text("Print List of FIELD'S")) << pty.dump();
  // 68 picks DUES, and 45.5 is the new fee for both tagged players.
  pty.send("N\r68\r45.5\r");
  ASSERT_TRUE(pty.wait_for_text("Auto or Manual")) << pty.dump();
  pty.send("A\r");
  ASSERT_TRUE(pty.wait_for_text("Players: 4")) << pty.dump();  // back in the main menu
  pty.send("QQ");
  EXPECT_EQ(pty.wait_for_exit(), 0) << pty.dump();

  Record adams_after = adams;
  // OWES follows from the new fee less what is paid: 45.5 - 10.0 = 35.5. CLARK has paid nothing
  // and owes the full 45.5.
  adams_after.set("DUES", 45.5).set("OWES", 35.5);
  Record clark_after = clark;
  clark_after.set("DUES", 45.5).set("OWES", 45.5);
  const std::string data_dir = dir.file("DATA");
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::PLAYER, 2), adams_after.bytes());
  // BAKER and DIAZ must match byte for byte, which also shows that OWES is not recomputed for
  // untagged players.
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::PLAYER, 3), baker.bytes());
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::PLAYER, 4), clark_after.bytes());
  EXPECT_EQ(testing_support::record_bytes(data_dir, state::PLAYER, 5), diaz.bytes());
}

}  // namespace
