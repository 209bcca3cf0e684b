// The real program in a pty, driven by the mouse reports a terminal really sends: the
// main menu acts on the title and item under the pointer.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "pty_screen.h"
#include "state/shared_state.h"
#include "suite/state_file.h"
#include "support/fixtures.h"

namespace {

using testing_support::TempDir;

struct Reports {
  const char* term;
  bool sgr;  // SGR reports, else the X10 form
};
void PrintTo(const Reports& r, std::ostream* os) { *os << r.term; }

class PointerEndToEnd : public ::testing::TestWithParam<Reports> {};

TEST_P(PointerEndToEnd, QuitIsOpenedAndChosenWhereThePointerIs) {
  const Reports& r = GetParam();
  auto motion = [&](int row, int col) {
    return r.sgr ? e2e::sgr_motion(row, col) : e2e::x10_motion(row, col);
  };
  auto click = [&](int row, int col) {
    return r.sgr ? e2e::sgr_press(0, row, col) + e2e::sgr_release(0, row, col)
                 : e2e::x10_press(0, row, col) + e2e::x10_press(3, row, col);
  };
  TempDir dir;
  std::filesystem::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  data.add(state::TEAMS).set("IDNO", "T1").set("NAME", "CUBS");
  data.write();
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.term = r.term;
  options.env = {{suite::kStateVariable, ""}};
  e2e::PtyScreen pty(options);
  ASSERT_TRUE(pty.wait_until([&] { return pty.cell(2, 4).bg == 6; })) << pty.dump();

  // The pointer enters away from the highlight and sweeps along the bar to Quit.
  std::string sweep = motion(12, 60);
  for (int col = 5; col <= 26; ++col) sweep += motion(2, col);
  pty.send(sweep);
  ASSERT_TRUE(pty.wait_until([&] { return pty.cell(2, 25).bg == 6 && pty.cell(2, 4).bg != 6; }))
      << pty.dump();
  pty.send(click(2, 26));
  ASSERT_TRUE(pty.wait_for_text("Quit to DOS")) << pty.dump();
  EXPECT_EQ(pty.row_text(5).find("Reindex All Files"), std::string::npos) << pty.dump();
  pty.send(motion(6, 30) + motion(7, 30) + click(7, 30));
  EXPECT_EQ(pty.wait_for_exit(), 0) << pty.dump();
}

INSTANTIATE_TEST_SUITE_P(Terms, PointerEndToEnd,
                         ::testing::Values(Reports{"xterm-256color", true},
                                           Reports{"tmux-256color", false}),
                         [](const auto& info) {
                           return std::string(info.param.sgr ? "SGR" : "X10");
                         });

}  // namespace
