// The folder lock, the settling of what was cut short, and the lines of a plan tool.
#include "plan_tool.h"

#include <cstdio>

#include "base/program_info.h"
#include "db/plan.h"
#include "db/restore.h"
#include "system/folder_lock.h"
#include "system/shown_path.h"
#include "system/sys_io.h"

namespace tools {

// Prints a plan tool's lines, takes the folder lock, settles interrupted work and reports refused
// plans. lock_folder and settle_folder return an empty string when the tool may go on, else the
// text to show. Both use the same run-wide lock object, which lets settle_folder take the lock
// only when the caller has not. Texts are filtered byte by byte on their way out, so a line break
// inside a record's text cannot split a line.
std::string printable_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    out.push_back(code < 0x20 || code == 0x7F ? '?' : c);
  }
  return out;
}

void say(const std::string& line) { std::printf("%s\n", printable_text(line).c_str()); }

void complain(const std::string& line) {
  std::fprintf(stderr, "%s\n", printable_text(line).c_str());
}

std::string lock_folder(const std::string& dir, std::string_view program) {
  sys::FolderLock& lock = sys::run_folder_lock();
  lock = sys::FolderLock::take(dir, program);
  switch (lock.status()) {
    case sys::FolderLock::Status::Busy:
      return lock.holder() + " is running on " + dir + "; leave it first";
    case sys::FolderLock::Status::Refused:
      return sys::in_folder(dir, sys::kLockName) +
             " is not a plain file (a link or a special file)";
    default: return "";
  }
}

// A restore cut short is only reported, and it is looked for first, so no plan is finished on top
// of it.
std::string settle_folder(const std::string& dir, std::string_view program) {
  if (db::restore_interrupted(dir))
    return "a restore was cut short in " + dir + ": run " + base::command_name("kestrel-restore") +
           " " + dir + " first";
  if (!db::plan_interrupted(dir)) return "";
  // The recovery below needs the lock, which a tool that only shows its plan may not have taken.
  if (sys::run_folder_lock().status() != sys::FolderLock::Status::Held) {
    if (std::string why = lock_folder(dir, program); !why.empty()) return why;
  }
  const db::PlanRecovery recovery = db::finish_interrupted_plan(dir);
  if (recovery.kind == db::PlanRecovery::Kind::Failed) return db::plan_recovery_text(recovery);
  say(db::plan_recovery_text(recovery));
  return "";
}

int refuse_plan(std::string_view program, const std::vector<std::string>& problems) {
  for (const std::string& p : problems) complain(p);
  const std::size_t n = problems.size();
  std::fprintf(stderr, "%s: refused (%zu %s); nothing written\n", std::string(program).c_str(), n,
               n == 1 ? "problem" : "problems");
  return 1;
}

// False as well when stat fails, so a missing path and a plain file get the same answer.
bool is_directory(const std::string& path) {
  struct stat st {};
  return sys::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tools
