#pragma once
// What the tools that write a plan share: the folder lock taken for the run, a restore,
// a job or a plan cut short settled before the records are read, and the problems of a
// refused plan written with the verdict.

#include <string>
#include <string_view>
#include <vector>

#include "db/plan.h"

namespace tools {

// Names from the records and the command line go to a terminal: control bytes are
// shown as "?", the UTF-8 of the PC characters as it is.
std::string terminal_text(std::string_view text);

// Writes a line on standard output or standard error, as terminal_text shows it.
void say(const std::string& line);
void complain(const std::string& line);

// Takes the folder's lock for `program` for the run; "" when it may go on (a folder
// that keeps no locks is written all the same, as the jobs write it).
std::string lock_folder(const std::string& dir, std::string_view program);

// Settles a restore, a job or a plan cut short before the records are read: a plan is
// finished or undone (said on standard output); a restore is left to kestrel-restore,
// and a job to kestrel-restore or a start of KESTREL, with what to run. "" when the
// folder is free of them.
std::string settle_folder(const std::string& dir, std::string_view program);

// The last lines of a plan applied: where the backup is, and on standard error what the
// user should still be told (the change log could not be written).
void tell_applied(std::string_view program, const std::string& dir, const db::Applied& done);

// Each problem on its line, then "program: refused (N problems); nothing written", on
// standard error; the exit status of a refusal.
int refuse_plan(std::string_view program, const std::vector<std::string>& problems);

}  // namespace tools
