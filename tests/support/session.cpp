/*
 * Resets the shared console state (cells, blinking, pending keys, mouse) before attaching its own
 * terminal, and detaches on destruction. Sessions must not overlap, because the end of one
 * detaches whichever terminal is attached then.
 */
#include "support/session.h"

#include "console/input.h"
#include "console/screen.h"

namespace testing_support {

ScriptedSession::ScriptedSession(bool mouse) : term_(mouse) {
  console::screen().fill(console::Cell{});
  console::SETBLINK(0);
  console::input::pending_keys().clear();
  console::input::mouse() = console::input::MouseState{};
  console::attach_terminal(&term_);
}

ScriptedSession::~ScriptedSession() { console::attach_terminal(nullptr); }

std::string ScriptedSession::row(int r) { return console::screen_text(r, 1, console::kCols); }

std::string ScriptedSession::text(int r, int c, int len) { return console::screen_text(r, c, len); }

int ScriptedSession::attr(int r, int c) { return console::cell_at(r, c).attr; }

}  // namespace testing_support
