#pragma once
// A scripted console session for tests: a fresh blank screen, a scripted terminal
// attached for the test's lifetime, and helpers to read the screen back.

#include <string>

#include "support/scripted_terminal.h"

namespace testing_support {

class ScriptedSession {
 public:
  explicit ScriptedSession(bool mouse = true);
  ~ScriptedSession();
  ScriptedSession(const ScriptedSession&) = delete;
  ScriptedSession& operator=(const ScriptedSession&) = delete;

  console::ScriptedTerminal& term() { return term_; }

  // Text of a whole row (80 characters) or of part of it.
  static std::string row(int r);
  static std::string text(int r, int c, int len);
  static int attr(int r, int c);

 private:
  console::ScriptedTerminal term_;
};

}  // namespace testing_support
