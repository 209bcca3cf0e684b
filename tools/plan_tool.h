#pragma once
// What the tools that write a plan share: their lines on the terminal, the folder lock
// for the run, a restore or plan cut short settled first, and a refusal.

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Texts from records and sheets go to a terminal: control bytes are shown as "?".
std::string printable_text(std::string_view text);
void say(const std::string& line);       // on standard output
void complain(const std::string& line);  // on standard error

// The folder's lock for the run, taken for `program`; "" when it may go on (a folder
// that keeps no locks is written all the same, as the jobs write it).
std::string lock_folder(const std::string& dir, std::string_view program);

// A restore or a plan cut short is settled before the records are read; "" when the
// folder is free of both.
std::string settle_folder(const std::string& dir, std::string_view program);

// Each problem on its line, then the verdict; the exit status of a refusal (1).
int refuse_plan(std::string_view program, const std::vector<std::string>& problems);

bool is_directory(const std::string& path);

}  // namespace tools
