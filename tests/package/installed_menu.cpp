// installed_menu PROGRAM DIR [--help-text]: runs an installed kestrel in a pty in DIR (a
// sample data set), checks that the main menu comes up with the set's counts, and quits
// it. With --help-text it also opens the help with F1 and checks that the help text
// comes up (for a DIR without a KESTREL.DAT of its own: the installed one).
// Exit status 0 when all went as a user would see it; otherwise what was wrong and the
// screen on standard error.

#include <cstdio>
#include <string>

#include "pty_screen.h"
#include "suite/state_file.h"

namespace {

// Says what went wrong, with the screen as it stood.
int fail(const e2e::PtyScreen& pty, const std::string& what) {
  std::fprintf(stderr, "installed_menu: %s\n%s\n", what.c_str(), pty.dump().c_str());
  return 1;
}

bool shows(const e2e::PtyScreen& pty, int row, const std::string& text) {
  return pty.row_text(row).find(text) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const bool help_text = argc == 4 && std::string(argv[3]) == "--help-text";
  if (argc != 3 && !help_text) {
    std::fprintf(stderr, "usage: installed_menu PROGRAM DIR [--help-text]\n");
    return 2;
  }
  e2e::PtyScreen::Options options;
  options.argv = {argv[1]};
  options.cwd = argv[2];
  // A start of its own, whatever the environment of the test run holds.
  options.env = {{suite::kStateVariable, ""}};
  e2e::PtyScreen pty(options);

  // The bar and the status line, whose counts and directory come from the data set.
  const bool menu = pty.wait_until([&] {
    return shows(pty, 2, "  Reindex  GlobalEdit  Quit") && shows(pty, 24, "DataDir:.\\ ") &&
           pty.cell(2, 4).bg == 6;
  });
  if (!menu) return fail(pty, "the main menu did not come up");
  if (!shows(pty, 24, "Players: 450"))
    return fail(pty, "the status line does not count the sample's players");

  if (help_text) {
    pty.send(e2e::keys::kF1);
    if (!pty.wait_for_text("KESTREL is the global edit"))
      return fail(pty, "F1 did not show the help text");
    pty.send(e2e::keys::kEsc);
    if (!pty.wait_until([&] { return shows(pty, 24, "Players: 450"); }))
      return fail(pty, "the help did not close");
  }
  pty.send("Q");
  if (!pty.wait_for_text("Quit to DOS")) return fail(pty, "the Quit menu did not open");
  pty.send("Q");
  if (!pty.wait_for_text("REMEMBER TO BACKUP YOUR DATA FILES OFTEN!")) {
    return fail(pty, "Quit to DOS did not end with the reminder");
  }
  const auto status = pty.wait_for_exit();
  if (!status) return fail(pty, "the program did not end after Quit to DOS");
  if (*status != 0) return fail(pty, "the program ended with status " + std::to_string(*status));
  std::printf("installed_menu: main menu shown, Quit to DOS ended with status 0\n");
  return 0;
}
