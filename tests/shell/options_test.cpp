// The command line of the program.

#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = shell::Options::Action;

// Runs read_options over a table of command lines, each with a value for the variable, and
// compares the action and the problem text. Arguments are read from the left, and the first one
// that settles the action ends the reading: `--version --bogus` is Version, while `--bogus --help`
// is refused. A folder given by option beats the variable, and from_option is true only when the
// option gave it.
TEST(Options, HelpVersionDataAndWhatIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string variable;  // KESTREL_DATA
    Action action;
    std::string data_dir;
    bool from_option;
    std::string problem;
  } cases[] = {
      {{}, "", Action::Run, "", false, ""},
      {{}, "/srv/league", Action::Run, "/srv/league", false, ""},
      {{"--data", "/home/v/league"}, "/srv/league", Action::Run, "/home/v/league", true, ""},
      {{"--data=rel/dir"}, "", Action::Run, "rel/dir", true, ""},
      {{"PLAYER", "--data", "d", "x"}, "", Action::Run, "d", true, ""},  // words are ignored
      {{"--", "--bogus"}, "", Action::Run, "", false, ""},
      {{"--version", "--bogus"}, "", Action::Version, "", false, ""},
      {{"x", "--help"}, "", Action::Help, "", false, ""},
      {{"-h"}, "", Action::Help, "", false, ""},
      {{"--data"}, "", Action::Refuse, "", false, "--data needs a folder"},
      {{"--data="}, "", Action::Refuse, "", false, "--data needs a folder"},
      {{"--bogus", "--help"}, "", Action::Refuse, "", false, "unknown option `--bogus'"},
      {{"-"}, "", Action::Refuse, "", false, "unknown option `-'"},
  };
  for (const Case& c : cases) {
    const shell::Options o = shell::read_options(c.args, c.variable);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    EXPECT_EQ(o.action, c.action);
    // The folder and where it came from are compared for a run; the other actions leave them
    // unpinned.
    if (c.action == Action::Run) {
      EXPECT_EQ(o.data_dir, c.data_dir);
      EXPECT_EQ(o.data_from_option, c.from_option);
    }
    EXPECT_EQ(o.problem, c.problem);
  }
}

}  // namespace
