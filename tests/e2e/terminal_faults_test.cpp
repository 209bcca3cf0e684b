// The real program under terminal faults: a window made too small and back during a
// job, a hang-up or a termination during a reindex and a global edit, cut-short and
// garbage escape sequences, and a burst of a thousand keys typed ahead.

#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "db/specs.h"
#include "pty_screen.h"
#include "state/shared_state.h"
#include "suite/state_file.h"
#include "support/file_check.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// KS.INI naming DATA beside it; enough records that a job takes a moment, and an out
// of date deleted-record list so that a reindex writes.
void make_folder(const TempDir& dir) {
  fs::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  data.max_records(state::PLAYER, 1250);
  for (int n = 0; n < 1200; ++n) {
    data.add(state::PLAYER).set("NAME", "P" + std::to_string((n * 7919) % 10007)).set("DUES", 20.0);
  }
  for (int n = 0; n < 40; ++n)
    data.add(state::TEAMS).set("IDNO", std::to_string(n)).set("NAME", "T");
  data.write();
  testing_support::write_file(dir.file("DATA/PLAYER.DEL"), testing_support::del_bytes({7, 8, 9}));
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
}

std::unique_ptr<e2e::PtyScreen> start(const TempDir& dir) {
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.env = {{suite::kStateVariable, ""}};
  return std::make_unique<e2e::PtyScreen>(options);
}

// The main menu waiting for a choice, nothing pulled down.
bool in_main_menu(const e2e::PtyScreen& pty) {
  return pty.row_text(24).find("Leagues:") != std::string::npos &&
         pty.row_text(2).find("Quit") != std::string::npos &&
         pty.row_text(12) == std::string(80, ' ');
}

// The tty modes as they were before the program started.
void expect_modes_back(const e2e::PtyScreen& pty) {
  const termios after = pty.modes();
  const termios& before = pty.initial_modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

constexpr std::string_view kGlobalEditPlayers = "G\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r";

TEST(TerminalFaults, AWindowTooSmallDuringAJobShowsTheNoticeThenTheJobAgain) {
  TempDir dir;
  make_folder(dir);
  auto pty = start(dir);
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  pty->send(kGlobalEditPlayers);
  ASSERT_TRUE(pty->wait_for_text("W A R N I N G !!!")) << pty->dump();
  for (auto [rows, cols] : {std::pair{24, 80}, std::pair{25, 79}, std::pair{10, 40}}) {
    pty->resize(rows, cols);
    EXPECT_TRUE(pty->wait_for_text("80x25")) << rows << "x" << cols << "\n" << pty->dump();
    pty->resize(25, 80);
    EXPECT_TRUE(pty->wait_for_text("W A R N I N G !!!")) << pty->dump();
  }
  // The job goes on where it stood.
  pty->send("\r");
  ASSERT_TRUE(pty->wait_for_text("NAME - TEAM - AGE")) << pty->dump();
  pty->send("\x1b");
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  pty->send("QQ");
  EXPECT_EQ(pty->wait_for_exit(), 0);
  expect_modes_back(*pty);
}

// The default size of most terminal windows is a row short: keys typed at the notice
// (G Z Enter would zero the statistics) are refused with a bell, and nothing runs.
TEST(TerminalFaults, KeysTypedAtTheTooSmallNoticeRunNothing) {
  TempDir dir;
  make_folder(dir);
  const testing_support::Snapshot before = testing_support::snapshot(dir.file("DATA"));
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.env = {{suite::kStateVariable, ""}};
  options.rows = 24;
  e2e::PtyScreen pty(options);
  ASSERT_TRUE(pty.wait_for_text("keys are ignored until then")) << pty.dump();
  const std::size_t shown = pty.output().size();
  for (std::string_view key : {"G", "Z", "\r", "\r", "Y"}) {
    pty.send(key);
    pty.pump(50);
  }
  ASSERT_TRUE(pty.wait_until(
      [&] {
        const std::string after = pty.output().substr(shown);
        return std::count(after.begin(), after.end(), '\a') >= 5;
      },
      3000))
      << "a bell for every key refused";
  pty.resize(25, 80);
  ASSERT_TRUE(pty.wait_until([&] { return in_main_menu(pty); })) << pty.dump();
  EXPECT_TRUE(testing_support::snapshot(dir.file("DATA")) == before)
      << "a job ran behind the notice";
  pty.send("QQ");
  EXPECT_EQ(pty.wait_for_exit(), 0);
  expect_modes_back(pty);
}

// Text pasted at the main menu (bracketed paste) runs nothing; pasted into a field it is typed.
TEST(TerminalFaults, APasteRunsNothingFromAMenu) {
  TempDir dir;
  make_folder(dir);
  const testing_support::Snapshot before = testing_support::snapshot(dir.file("DATA"));
  auto pty = start(dir);
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  const std::size_t shown = pty->output().size();
  pty->send("\x1b[200~GZ\r\rY\r\x1b[201~");
  ASSERT_TRUE(
      pty->wait_until([&] { return pty->output().find('\a', shown) != std::string::npos; }, 3000))
      << "no bell for the paste";
  pty->pump(200);
  EXPECT_TRUE(in_main_menu(*pty)) << pty->dump();
  EXPECT_TRUE(testing_support::snapshot(dir.file("DATA")) == before) << "the paste ran a job";
  pty->send("QQ");
  EXPECT_EQ(pty->wait_for_exit(), 0);
}

struct SignalCase {
  const char* name;
  int signo;
  std::string job;      // keys that start the job from the main menu
  std::string then;     // keys that set it running
  std::string running;  // what its screen shows while it runs
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// The automatic change of every player's dues.
std::string dues_change() {
  const std::string dues = std::to_string(testing_support::field_number(state::PLAYER, "DUES"));
  return "\r1\x1b[21;3~\x1b[20~N\r" + dues + "\r45\rA\r";
}

std::vector<SignalCase> signal_cases() {
  const std::string edit(kGlobalEditPlayers);
  return {{"HangUpDuringReindex", SIGHUP, "", "\r\r", "Reindexing"},
          {"TerminateDuringReindex", SIGTERM, "", "\r\r", "Reindexing"},
          {"InterruptDuringReindex", SIGINT, "", "\r\r", "Reindexing"},
          {"HangUpDuringGlobalEdit", SIGHUP, edit, dues_change(), " CHANGED"},
          {"TerminateDuringGlobalEdit", SIGTERM, edit, dues_change(), " CHANGED"}};
}

class SignalDuringJob : public ::testing::TestWithParam<SignalCase> {};

// Waits until a job started by keys already sent is over. A job over within a frame may
// send no byte at all, so the main menu is asked to show that it reads keys again: an
// Enter opens a pull-down once the job is over (a running job takes it or drops it, and
// is asked again), and Esc closes it.
bool wait_for_job_end(e2e::PtyScreen& pty) {
  const auto pull_down_open = [&] {
    return in_main_menu(pty) && pty.row_text(4).find("\u2552") != std::string::npos;
  };
  for (int attempt = 0; attempt < 120; ++attempt) {
    pty.send("\r");
    if (pty.wait_until(pull_down_open, 500)) {
      pty.send("\x1b");
      return pty.wait_until([&] { return in_main_menu(pty) && !pull_down_open(); });
    }
  }
  return false;
}

// The signal ends the program at its next look at the terminal: the job's record
// writes are whole, the terminal modes are back.
TEST_P(SignalDuringJob, EndsTheProgramWithTheTerminalBackAndNoTornRecord) {
  const SignalCase& c = GetParam();
  TempDir dir;
  make_folder(dir);
  // The job run to its end: the versions each file may have afterwards.
  testing_support::Expectation expected(testing_support::snapshot(dir.file("DATA")));
  {
    TempDir reference;
    fs::copy(dir.path(), reference.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto pty = start(reference);
    ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
    pty->send(c.job + c.then);
    ASSERT_TRUE(wait_for_job_end(*pty)) << pty->dump();
    expected.allow(testing_support::snapshot(reference.file("DATA")));
  }
  auto pty = start(dir);
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  pty->send(c.job);
  pty->pump(100);
  pty->send(c.then);
  // The signal comes once the job shows that it runs (a job over within a frame may
  // never show it: the signal then finds the main menu).
  const bool while_running = pty->wait_for_text(c.running, 2000);
  pty->signal(c.signo);
  std::cout << "[ signal ] " << c.name << ": sent "
            << (while_running ? "while the job ran" : "after it") << "\n";
  const auto status = pty->wait_for_exit();
  ASSERT_TRUE(status.has_value()) << "the program did not end\n" << pty->dump();
  EXPECT_EQ(*status, 128 + c.signo);
  expect_modes_back(*pty);
  EXPECT_EQ(pty->output().rfind("\x1b[?1003h") < pty->output().rfind("\x1b[?1003l"), true)
      << "pointer motion reporting left on";
  const auto damage = expected.damage(dir.file("DATA"), true);
  EXPECT_TRUE(damage.empty()) << damage.front();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringJob, ::testing::ValuesIn(signal_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalFaults, GarbageAndCutShortSequencesLeaveTheMenuWorking) {
  TempDir dir;
  make_folder(dir);
  auto pty = start(dir);
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  const std::string_view garbage[] = {
      "\x1b[",
      "\x1b[1;",
      "\x1b[99999999999999999999~",
      "\x1bO",
      "\x1b[<",
      "\x1b[<0;1",
      "\x1b[<99999;99999;99999M",
      "\x1b[M",
      "\x1b[?2026;9$y",
      "\xff\xfe\x80\xc3",
      "\x1b\x1b\x1b",
      "\x1b[21;99~",
      "\x1b]0;title\x07",
      "\x1bP1$r\x1b\\",
  };
  for (std::string_view g : garbage) {
    pty->send(g);
    pty->pump(60);  // each one on its own, as a line would deliver it
    // Whatever it was, the menu still takes the next key: G opens GlobalEdit.
    pty->send("G");
    EXPECT_TRUE(pty->wait_for_text("Zero out Player STATISTICS", 3000))
        << "after " << testing::PrintToString(std::string(g)) << "\n"
        << pty->dump();
    pty->send("\x1b");
    EXPECT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); }, 3000)) << pty->dump();
  }
  pty->send("QQ");
  EXPECT_EQ(pty->wait_for_exit(), 0) << pty->dump();
  expect_modes_back(*pty);
}

TEST(TerminalFaults, AMouseReportCutShortDoesNotHoldOffTermination) {
  TempDir dir;
  make_folder(dir);
  auto pty = start(dir);
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  pty->send("\x1b[<0;1");
  pty->pump(100);
  pty->signal(SIGTERM);
  EXPECT_EQ(pty->wait_for_exit(3000), 128 + SIGTERM) << pty->dump();
  expect_modes_back(*pty);
}

TEST(TerminalFaults, AThousandKeysTypedAheadAreTakenInOrder) {
  TempDir dir;
  make_folder(dir);
  auto pty = start(dir);
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  // Right moves along the three titles of the bar: 1000 of them end on GlobalEdit, one
  // key lost or doubled would end elsewhere. Enter opens it.
  std::string burst;
  for (int k = 0; k < 1000; ++k) burst += "\x1b[C";
  pty->send(burst + "\r");
  ASSERT_TRUE(pty->wait_for_text("Recalc Player League Ages", 30000)) << pty->dump();
  pty->send("\x1b");
  ASSERT_TRUE(pty->wait_until([&] { return in_main_menu(*pty); })) << pty->dump();
  pty->send("QQ");
  EXPECT_EQ(pty->wait_for_exit(), 0) << pty->dump();
}

}  // namespace
