#pragma once
// A data set on disk, the shared state opened on it and a scripted terminal, for
// running one player job the way the main menu would.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/control.h"
#include "state/shared_state.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace batch_test {

inline constexpr int kEsc = 27;
inline constexpr int kEnter = 13;
inline constexpr int kCtrlY = 25;

// How a job ended: back in the caller, or by entering the main menu.
enum class Ended { Returned, Menu };

class JobHarness {
 public:
  JobHarness() {
    st.fg = 7;
    st.bg = 1;
  }

  // Writes the data set and opens it as the calling program hands it over.
  void open() {
    data.write();
    testing_support::open_data_set(st, dir.path());
  }

  console::ScriptedTerminal& term() { return session.term(); }

  // Runs the job; a run that leaves input queued has not done what the script expected.
  Ended run(const std::function<void(state::SharedState&)>& job) {
    Ended ended = Ended::Returned;
    try {
      job(st);
    } catch (const base::BackToMenu&) {
      ended = Ended::Menu;
    }
    EXPECT_TRUE(term().drained()) << "the job did not use all the scripted input";
    return ended;
  }

  std::string player_bytes() const { return testing_support::read_file(dir.file("PLAYER.DBR")); }
  testing_support::FieldReader record(int r) const {
    return testing_support::read_record(dir.path(), state::PLAYER, r);
  }
  static std::string row(int r) { return testing_support::ScriptedSession::row(r); }
  static int attr(int r, int c) { return testing_support::ScriptedSession::attr(r, c); }
  static std::string text(int r, int c, int len) {
    return testing_support::ScriptedSession::text(r, c, len);
  }

  testing_support::TempDir dir;
  testing_support::DataSet data{dir.path()};
  state::SharedState st;
  testing_support::ScriptedSession session;
};

// A row as far as its last non-blank character.
inline std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace batch_test
