#pragma once
// Running a job or widget under a scripted session until it ends: how it ended.

#include "base/control.h"

namespace testing_support {

enum class Ending { Returned, BackToMenu, RuntimeError, Closed };

// Runs the callable; a run-time error's number goes to *error when given.
template <class Job>
Ending run_job(Job&& job, int* error = nullptr) {
  try {
    job();
    return Ending::Returned;
  } catch (const base::BackToMenu&) {
    return Ending::BackToMenu;
  } catch (const base::RuntimeError& e) {
    if (error != nullptr) *error = e.number;
    return Ending::RuntimeError;
  } catch (const base::TerminalClosed&) {
    return Ending::Closed;
  }
}

}  // namespace testing_support
