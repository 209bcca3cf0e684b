// kestrel-restore: lists the automatic backups of a data directory and restores one.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console/sys_io.h"
#include "db/backup.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kestrel-restore DATA_DIR             list the backups\n"
    "       kestrel-restore [--yes] DATA_DIR BACKUP  restore one\n"
    "\n"
    "Every job that writes the data files first copies the files it may change into\n"
    "DATA_DIR/BACKUP/<date>_<time>_<job>/. The list shows each backup with a number,\n"
    "its date, job and files. BACKUP is that number or the folder's name. Before the\n"
    "files are put back, the current ones are backed up too (job before-restore), so\n"
    "a restore can itself be undone. A damaged or incomplete backup is refused.\n"
    "Restore asks for y on standard input; --yes skips the question.\n"
    "Leave the suite's programs before restoring: they keep the files open.\n"
    "Options: --help this text, --version the program's version.\n";

void print_backup(int number, const db::BackupInfo& info, const std::string& problem) {
  std::printf("%3d  %s  %-20s", number, info.created.empty() ? "?" : info.created.c_str(),
              info.job.empty() ? "?" : info.job.c_str());
  for (const db::BackupFile& f : info.files) {
    std::printf(" %s%s", f.name.c_str(), f.present ? "" : "(absent)");
  }
  std::printf("\n");
  if (!problem.empty()) std::printf("     DAMAGED: %s\n", problem.c_str());
}

int list(const std::string& dir) {
  std::vector<std::string> folders = db::list_backups(dir);
  if (folders.empty()) {
    std::printf("no backups in %s/%s\n", dir.c_str(), std::string(db::kBackupDir).c_str());
    return 0;
  }
  std::printf("  no.  date                 job                  files\n");
  for (std::size_t i = 0; i < folders.size(); ++i) {
    db::BackupInfo info;
    std::string problem = db::check_backup(dir, folders[i], info);
    print_backup(static_cast<int>(i) + 1, info, problem);
  }
  return 0;
}

// A list number or a folder name.
std::string chosen_folder(const std::string& dir, const std::string& choice) {
  std::vector<std::string> folders = db::list_backups(dir);
  if (!choice.empty() && choice.size() < 9 && choice.find_first_not_of("0123456789") == std::string::npos) {
    std::size_t n = std::stoul(choice);
    return n >= 1 && n <= folders.size() ? folders[n - 1] : "";
  }
  for (const std::string& f : folders) {
    if (f == choice) return f;
  }
  return "";
}

bool confirmed() {
  std::printf("Restore these files? [y/N] ");
  std::fflush(stdout);
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

int restore(const std::string& dir, const std::string& choice, bool yes) {
  std::string folder = chosen_folder(dir, choice);
  if (folder.empty()) {
    std::fprintf(stderr, "kestrel-restore: no backup %s in %s/%s\n", choice.c_str(), dir.c_str(),
                 std::string(db::kBackupDir).c_str());
    return 1;
  }
  db::BackupInfo info;
  if (std::string problem = db::check_backup(dir, folder, info); !problem.empty()) {
    std::fprintf(stderr, "kestrel-restore: backup %s refused: %s\n", folder.c_str(), problem.c_str());
    return 1;
  }
  std::printf("Backup %s (%s, %s) puts back into %s:\n", folder.c_str(), info.created.c_str(),
              info.job.c_str(), dir.c_str());
  std::vector<std::string> names;
  for (const db::BackupFile& f : info.files) {
    std::printf("  %s%s\n", f.name.c_str(), f.present ? "" : "  (did not exist: removed)");
    names.push_back(f.name);
  }
  if (!yes && !confirmed()) {
    std::printf("nothing restored\n");
    return 1;
  }
  db::BackupResult before = db::make_backup(dir, "before-restore", names, std::time(nullptr));
  if (before.error != 0) {
    std::fprintf(stderr, "kestrel-restore: cannot back up the current files (%s: %s); nothing restored\n",
                 before.where.c_str(), std::strerror(before.error));
    return 1;
  }
  if (std::string failed = db::restore_backup(dir, info); !failed.empty()) {
    std::fprintf(stderr,
                 "kestrel-restore: %s; the files as they were before are in %s/%s\n",
                 failed.c_str(), std::string(db::kBackupDir).c_str(), before.info.folder.c_str());
    return 1;
  }
  std::printf("restored %zu files; the files as they were are in %s/%s\n", info.files.size(),
              std::string(db::kBackupDir).c_str(), before.info.folder.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto done = tools::answer_help_or_version("kestrel-restore", kUsage, argc, argv)) return *done;
  std::vector<std::string> args(argv + 1, argv + argc);
  bool yes = !args.empty() && args[0] == "--yes";
  if (yes) args.erase(args.begin());
  if (args.empty() || args.size() > 2 || args[0].starts_with("-") || (yes && args.size() != 2)) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  struct stat st{};
  if (console::sys::stat(args[0], &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "kestrel-restore: %s is not a readable data directory\n", args[0].c_str());
    return 1;
  }
  try {
    return args.size() == 1 ? list(args[0]) : restore(args[0], args[1], yes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrel-restore: %s\n", e.what());
    return 1;
  }
}
