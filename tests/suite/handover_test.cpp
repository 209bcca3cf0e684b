// HANDOVER: the sibling program replaces this one and gets the state and the open
// record files; a missing sibling gives the message and the main menu.

#include "suite/handover.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "base/control.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

using testing_support::ScriptedSession;
using testing_support::TempDir;

// Runs HANDOVER in a child process, as the program would run it, and returns the
// child's exit status (the stand-in's, once the exec worked).
int hand_over_in_child(state::SharedState& s) {
  const pid_t pid = fork();
  if (pid == 0) {
    ScriptedSession session;
    try {
      suite::HANDOVER(s);
    } catch (...) {
    }
    _exit(99);  // still here: the hand-over did not happen
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Handover, TheSiblingGetsTheStateAndTheOpenRecordFiles) {
  TempDir dir;
  std::filesystem::copy_file(STANDIN_PROGRAM, dir.file("HARRIER.EXE"));
  testing_support::write_file(dir.file("TEAMS.DBR"), "CUBS    BEARS   ");
  state::SharedState s;
  s.data_dir = dir.path() + "\\";  // the sibling finds TEAMS.DBR there as its channel
  s.program_dir = dir.path() + "\\";
  s.program_to_run = "HARRIER";
  s.request_code = 1;
  s.edit_stamp = std::string("\x60\x01\x02", 3);
  // Opened the way record files usually are: closed on exec unless handed over.
  s.channels[3] = {open(dir.file("TEAMS.DBR").c_str(), O_RDWR | O_CLOEXEC), 8};
  ASSERT_GE(s.channels[3].fd, 3);
  setenv("TMPDIR", dir.path().c_str(), 1);
  EXPECT_EQ(hand_over_in_child(s), 0);
  unsetenv("TMPDIR");
  close(s.channels[3].fd);

  const std::string got = testing_support::read_file(dir.file("RECEIVED.TXT"));
  EXPECT_EQ(got.substr(0, got.find('\n')), "valid");
  EXPECT_NE(got.find("channel 3 CUBS    \n"), std::string::npos) << got;
  EXPECT_NE(got.find("data_dir \"" + dir.path() + "\\x5C\"\n"), std::string::npos) << got;
  EXPECT_NE(got.find("request_code 1\n"), std::string::npos) << got;
}

TEST(Handover, AMissingSiblingShowsTheDiskMessageAndEntersTheMenu) {
  TempDir dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  ScriptedSession session;
  state::SharedState s;
  s.program_to_run = "PLOVER";
  session.term().then([&] {
    const std::string expected = " PUT DISK WITH `PLOVER' INTO `' & RETRY ";
    bool shown = false;
    for (int r = 1; r <= 25; ++r)
      shown = shown || ScriptedSession::row(r).find(expected) != std::string::npos;
    EXPECT_TRUE(shown);
  });
  session.term().key(13);
  EXPECT_THROW(suite::HANDOVER(s), base::BackToMenu);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(s.current_path, "PLOVER.EXE");
  // The box is gone again; the loading text stays until the menu is drawn.
  EXPECT_EQ(ScriptedSession::text(24, 2, 21), " Loading PLOVER .... ");
}

}  // namespace
