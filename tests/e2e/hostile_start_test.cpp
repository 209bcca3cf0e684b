// The real program against two faults an attack found: a hand-over state that a relay
// edited (each edit parses, and must still be refused before anything is written), and
// a hang-up in the middle of a player job (it stops at a record boundary and the change
// log says where).

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "inherited_files.h"
#include "pty_screen.h"
#include "state/shared_state.h"
#include "suite/state_file.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;

// KS.INI naming DATA beside it; 1200 players with 3 at bats each, so that zeroing the
// statistics changes every one of them.
void make_folder(const TempDir& dir) {
  fs::create_directory(dir.file("DATA"));
  testing_support::DataSet data(dir.file("DATA"));
  data.max_records(state::PLAYER, 1250);
  for (int n = 0; n < 1200; ++n)
    data.add(state::PLAYER).set("NAME", "P" + std::to_string(n)).set("BB", 3);
  for (int n = 0; n < 3; ++n) data.add(state::ADULTS).set("NAME", "A" + std::to_string(n));
  data.add(state::TEAMS).set("IDNO", "0001").set("NAME", "CUBS");
  data.write();
  testing_support::write_file(dir.file("KS.INI"),
                              testing_support::ks_ini_bytes({"DATA", "", {}, 0, 0, 0}));
}

std::unique_ptr<e2e::PtyScreen> start(const TempDir& dir, const std::string& state_path = "") {
  e2e::PtyScreen::Options options;
  options.argv = {e2e::kestrel_binary()};
  options.cwd = dir.path();
  options.env = {{suite::kStateVariable, state_path}, {"TMPDIR", dir.path()}};
  return std::make_unique<e2e::PtyScreen>(options);
}

// A state file's line for an item replaced (or added when it is not there).
std::string with_line(std::string state, const std::string& key, const std::string& value) {
  const std::string line = key + " " + value + "\n";
  const std::size_t at = state.find("\n" + key + " ");
  if (at != std::string::npos) {
    state.replace(at + 1, state.find('\n', at + 1) - at, line);
  } else {
    state.insert(state.rfind("END\n"), line);
  }
  return state;
}

// A relay between two programs of the suite edits the state on its way; every edit
// below parses. The program must refuse the state, say so and write nothing.
TEST(HostileStart, AnEditedHandOverStateIsRefusedBeforeAnyWrite) {
  TempDir dir;
  make_folder(dir);
  state::SharedState s;
  testing_support::open_data_set(s, dir.file("DATA"));
  s.program_dir = "";
  e2e::keep_record_files_for_exec(s);
  const std::string sent = suite::format_state(s);
  const std::string teams = std::to_string(state::TEAMS);
  const std::string adults_fd = std::to_string(s.channels[state::ADULTS + 1].fd);
  // Every overwrite of a record through it would be added at the end of the file.
  const int appending = open(dir.file("DATA/TEAMS.DBR").c_str(), O_RDWR | O_APPEND);
  ASSERT_GE(appending, 3);
  const struct {
    const char* what;
    std::string state;
    const char* refusal;
  } cases[] = {
      {"an empty field at offset 8192",
       with_line(sent, "spec.field.offset " + teams + " 3", "8192"), "lies outside its record"},
      {"TEAMS on the descriptor of ADULTS.DBR",
       with_line(sent, "channel.fd " + std::to_string(state::TEAMS + 1), adults_fd),
       "is not TEAMS.DBR"},
      {"TEAMS on a descriptor for appending",
       with_line(sent, "channel.fd " + std::to_string(state::TEAMS + 1), std::to_string(appending)),
       "TEAMS.DBR is open for appending"},
      {"index entries 1024 columns wide", with_line(sent, "entry_length " + teams, "1024"),
       "index entries of 1024"},
      {"records longer than the file's", with_line(sent, "spec.record_length " + teams, "200"),
       "record length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = read_file(dir.file("DATA/ADULTS.DBR")) +
                               read_file(dir.file("DATA/TEAMS.DBR"));
    const std::string path = dir.file("handed.state");
    testing_support::write_file(path, c.state);
    auto pty = start(dir, path);
    ASSERT_TRUE(pty->wait_for_text("HAND-OVER STATE REJECTED")) << pty->dump();
    EXPECT_TRUE(pty->wait_for_text(c.refusal)) << pty->dump();
    pty->send("\r");
    // On its own from KS.INI now: a global edit of the teams goes to TEAMS.DBR only.
    ASSERT_TRUE(pty->wait_for_text("Players: 1200")) << pty->dump();
    pty->send("QQ");
    EXPECT_EQ(pty->wait_for_exit(), 0) << pty->dump();
    EXPECT_EQ(read_file(dir.file("DATA/ADULTS.DBR")) + read_file(dir.file("DATA/TEAMS.DBR")),
              before);
    EXPECT_FALSE(fs::exists(dir.file("DATA/KESTREL.LOG")));
  }
  for (int c = 1; c <= state::kFileCount; ++c) close(s.channels[c].fd);
  close(appending);
}

// The number in "after PLAYER record N" of the log's cut-short line, or -1.
int cut_after(const std::string& log) {
  const std::string mark =
      "job cut short (the terminal was closed or the program was told to end) after PLAYER record ";
  const std::size_t at = log.find(mark);
  return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + mark.size());
}

// A hang-up stops a player job between two records: every record up to the one the log
// names is zeroed, every later one is as it was, and the log says the job was cut short.
TEST(HostileStart, AHangUpDuringAPlayerJobStopsAtARecordAndIsLogged) {
  TempDir dir;
  make_folder(dir);
  const int bb = testing_support::field_number(state::PLAYER, "BB");
  auto pty = start(dir);
  ASSERT_TRUE(pty->wait_for_text("Players: 1200")) << pty->dump();
  pty->send("G\x1b[B\x1b[B\r");  // Zero out Player STATISTICS
  ASSERT_TRUE(pty->wait_for_text("STATISTICAL data")) << pty->dump();
  pty->send(" ");
  const bool while_running = pty->wait_for_text("   DONE ", 5000);
  pty->signal(SIGHUP);
  const auto status = pty->wait_for_exit();
  ASSERT_TRUE(status.has_value()) << pty->dump();
  EXPECT_EQ(*status, 128 + SIGHUP);

  const std::string log = read_file(dir.file("DATA/KESTREL.LOG"));
  const int last = cut_after(log);
  std::cout << "[ hang-up ] "
            << (last < 0 ? "after the job's end" : "after record " + std::to_string(last)) << "\n";
  if (last < 0) {
    // The job was over before the signal came: all of it is done, nothing is said.
    EXPECT_FALSE(while_running && log.find("PLAYER | record 1200 |") == std::string::npos) << log;
    EXPECT_EQ(log.find("cut short"), std::string::npos) << log;
    return;
  }
  EXPECT_LT(last, 1249);
  const std::string last_line = log.substr(log.rfind('\n', log.size() - 2) + 1);
  EXPECT_NE(last_line.find("job cut short"), std::string::npos)
      << "not the last line: " << last_line;
  for (int player = 1; player <= 1200; ++player) {
    const int written =
        testing_support::read_record(dir.file("DATA"), state::PLAYER, player + 1).integer(bb);
    ASSERT_EQ(written, player <= last ? 0 : 3)
        << "player " << player << " of a job cut after record " << last;
  }
}

}  // namespace
