#pragma once
// Runs one job through the main menu over a copy of a data set, with a fault armed
// in the file system, and says how the run ended and what it left on disk.

#include <string>
#include <vector>

#include "job_driver.h"
#include "support/fault_fs.h"
#include "support/file_check.h"
#include "support/fixtures.h"

namespace reliability {

using testing_support::Expectation;
using testing_support::Snapshot;
using testing_support::snapshot;

// A job as the user starts and answers it from the main menu.
struct JobScript {
  std::string name;
  Keys start;                // at the main menu
  Keys job;                  // the job's prompts
  Keys closing;              // at the main menu afterwards (none: the terminal goes away)
  bool stand_alone = false;  // start on its own from KS.INI instead of a hand-over
};

struct RunResult {
  bool back_in_menu = false;  // the job ended and the main menu was back
  bool ran_out = false;       // the job wanted input its script did not have
  bool quit = false;          // shell::run returned (Quit ran to the end)
  int error_after_quit = 0;   // a run-time error that Quit let through
  std::string crash;          // any other way out of the program
  bool fired = false;
  std::vector<std::string> messages;
  bool reported_on_screen = false;  // "Continuing anyway!"
  std::vector<std::string> damage;
  Snapshot files;
  std::string screen;  // at the end
};

// Copies every file of `from` into `to`.
void copy_files(const std::string& from, const std::string& to);

// What kestrel-check's rules find in the folder, one "FILE: problem" line each; "" when
// it is sound.
std::string folder_problems(const std::string& dir);

// Runs the script over a copy of the data set in `pristine` with the fault armed;
// `recorder` (when given) is the file system used and keeps what was written; `host`
// (when given) stands for the host's file system underneath. The copy is `run_dir`
// when given (kept for the caller), else a folder of the run's own.
RunResult run_script(const JobScript& script, const std::string& pristine,
                     const testing_support::Fault& fault, const Expectation* expected,
                     testing_support::FaultFileSystem* recorder = nullptr,
                     sys::FileSystem* host = nullptr, const std::string& run_dir = "");

}  // namespace reliability
