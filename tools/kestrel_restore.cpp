// kestrel-restore: lists the automatic backups of a data directory and restores one.
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "db/backup.h"
#include "db/plan.h"
#include "db/restore.h"
#include "db/running_job.h"
#include "system/folder_lock.h"
#include "system/shown_path.h"
#include "system/sys_io.h"

namespace {

using tools::printable;

// Lists the backups of a data folder, or puts one of them back. run decides by the number of
// words: one lists, two restore. Before a restore the folder is locked and whatever an earlier run
// left unfinished is completed; a listing does this only when something is left unfinished.
// restore then picks the backup, checks it, asks, backs up the present files and only then writes,
// under a journal. The list and the choice by number both rely on the order that list_backups
// gives.
constexpr std::string_view kUsage =
    "usage: kestrel-restore DATA_DIR             list the backups\n"
    "       kestrel-restore [--yes] DATA_DIR BACKUP  restore one\n"
    "\n"
    "Every job that writes the data files first copies the files it may change into\n"
    "DATA_DIR/BACKUP/<date>_<time>_<job>/. The list shows each backup with a number,\n"
    "its date, job, folder and files. BACKUP is that number or the folder's name; the\n"
    "numbers count from the oldest backup and shift when old backups are pruned, the\n"
    "folder's name does not. Before the files are put back, the current ones are\n"
    "backed up too (job before-restore), so a restore can itself be undone. A damaged\n"
    "or incomplete backup, or one naming files that are not the suite's data files,\n"
    "is refused. Each restore is logged in DATA_DIR/KESTREL.LOG. A restore that was\n"
    "interrupted is finished by the next run (or the next start of KESTREL); when its\n"
    "journal BACKUP/RESTORE.JNL cannot be used, the message says what to check and\n"
    "how to set it aside, the list is still shown, and nothing is restored until then.\n"
    "A plan of changes that was cut short (journal BACKUP/PLAN.JNL) is finished, or\n"
    "undone from its backup, the same way. A job of KESTREL cut short leaves its\n"
    "entry BACKUP/RUNNING.JNL; a restore that puts back every file it may have\n"
    "written settles it (logged, removed) and says so.\n"
    "Restore asks for y on standard input; --yes skips the question. Options may\n"
    "stand anywhere. Nothing is restored while KESTREL runs on the folder.\n"
    "Options: --help this text, --version the program's version.\n";

constexpr std::size_t kWidth = 80;
// Five blanks, as wide as the number column that print_backup makes for numbers up to 999, so that
// folder and files stand under the date.
constexpr std::string_view kIndent = "     ";
constexpr std::size_t kDateWidth = 19;  // YYYY-MM-DD HH:MM:SS

// Cuts a longer text to room bytes, with three dots as the last of them: 12 letters in a room of
// 10 keep 7 and the dots. With a room of 3 or less only the dots are left.
std::string fitted(std::string text, std::size_t room) {
  if (text.size() > room) text = text.substr(0, room > 3 ? room - 3 : 0) + "...";
  return text;
}

std::string file_count(std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

std::string backups_of(const std::string& dir) { return sys::in_folder(dir, db::kBackupDir); }

// The file names after the indent, as many to a line as fit.
void print_files(const db::BackupInfo& info) {
  std::string line(kIndent);
  for (const db::BackupFile& f : info.files) {
    // The mark for an absent file is part of the word, so a line break cannot part it from the
    // name. A word longer than 75 is cut so that it fits a line by itself.
    std::string word = fitted(printable(f.name) + (f.present ? "" : "(absent)"),
                              kWidth - kIndent.size());
    // A line at 70 takes a word of 9 (70 + 1 + 9 = 80), while a word of 10 starts a new line. The
    // first test keeps a line with only the indent from being printed.
    if (line.size() > kIndent.size() && line.size() + 1 + word.size() > kWidth) {
      std::printf("%s\n", line.c_str());
      line = kIndent;
    }
    if (line.size() > kIndent.size()) line += " ";
    line += word;
  }
  // The last line is still to be printed; with no files there is none.
  if (line.size() > kIndent.size()) std::printf("%s\n", line.c_str());
}

// Three lines or more, each within 80 columns: number, date, job and count; folder; files.
void print_backup(int number, const db::BackupInfo& info, const std::string& problem) {
  std::array<char, 16> no{};
  std::snprintf(no.data(), no.size(), "%3d  ", number);
  const std::string created = info.created.empty() ? "?"
                                                   : fitted(printable(info.created), kDateWidth);
  std::string head = std::string(no.data()) + created + "  ";
  std::string count = "  " + file_count(info.files.size());
  // The job gets what date and count leave: with a full date the head is 5 + 19 + 2 = 26, the
  // count of 12 files takes 10, so 44 remain.
  std::string job = fitted(info.job.empty() ? "?" : printable(info.job),
                           kWidth - head.size() - count.size());
  std::printf("%s%s%s\n", head.c_str(), job.c_str(), count.c_str());
  const std::size_t room = kWidth - kIndent.size();
  std::printf("%s%s\n", std::string(kIndent).c_str(), fitted(printable(info.folder), room).c_str());
  print_files(info);
  if (!problem.empty())
    std::printf("%s%s\n", std::string(kIndent).c_str(), fitted(printable(problem), room).c_str());
}

// Why a backup may not be restored: DAMAGED or REFUSED, and what is wrong; empty when it may.
struct Problem {
  std::string label;
  std::string text;
};

// Fills info as well as judging it, and restorable works on that info, so check_backup must come
// first. An empty text means that the backup may be restored. The label is for the list; restore
// prints the text alone.
Problem backup_problem(const std::string& dir, const std::string& folder, db::BackupInfo& info) {
  if (std::string text = db::check_backup(dir, folder, info); !text.empty())
    return {"DAMAGED", text};
  if (std::string text = db::restorable(info); !text.empty()) return {"REFUSED", text};
  return {};
}

int list(const std::string& dir) {
  std::vector<std::string> folders = db::list_backups(dir);
  if (folders.empty()) {
    std::printf("no backups in %s\n", backups_of(dir).c_str());
    return 0;
  }
  std::printf("no.  date                 job, then the backup's folder and its files\n");
  for (std::size_t i = 0; i < folders.size(); ++i) {
    db::BackupInfo info;
    // A damaged backup stays in the list with its reason and keeps its number, so the numbers
    // match those that chosen_folder takes.
    Problem problem = backup_problem(dir, folders[i], info);
    print_backup(static_cast<int>(i) + 1, info,
                 problem.text.empty() ? "" : problem.label + ": " + problem.text);
  }
  std::printf(
      "The numbers count from the oldest backup and shift when old ones are pruned;\n"
      "a folder's name always names the same backup.\n");
  return 0;
}

// A list number or a folder name.
std::string chosen_folder(const std::string& dir, const std::string& choice) {
  std::vector<std::string> folders = db::list_backups(dir);
  // At most eight digits are read as a number, which std::stoul can hold; a longer run of digits
  // is looked up as a name.
  if (!choice.empty() && choice.size() < 9 &&
      choice.find_first_not_of("0123456789") == std::string::npos) {
    std::size_t n = std::stoul(choice);
    // The list counts from 1. A number out of range, 0 included, gives no folder and is not tried
    // as a name.
    return n >= 1 && n <= folders.size() ? folders[n - 1] : "";
  }
  for (const std::string& f : folders) {
    // The name must match in full; a path or the start of a name gives the empty result.
    if (f == choice) return f;
  }
  return "";
}

// Only y, Y and yes go on. An empty line, another word or the end of the input counts as no, so a
// run without a terminal needs --yes or an answer piped in.
bool confirmed() {
  std::printf("Restore these files? [y/N] ");
  // The question has no line end, so without this it could stay in the buffer while the program
  // waits.
  std::fflush(stdout);
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

// The folder's lock for the restore: false (with the reason told) when it is not to go on.
bool lock_folder(const std::string& dir, sys::FolderLock& lock) {
  // Kept in the caller's object, so that the lock outlasts this call.
  lock = sys::FolderLock::take(dir, "kestrel-restore");
  switch (lock.status()) {
    case sys::FolderLock::Status::Busy:
      std::fprintf(stderr,
                   "kestrel-restore: %s is running on %s; leave it first (nothing restored)\n",
                   printable(lock.holder()).c_str(), dir.c_str());
      return false;
    case sys::FolderLock::Status::Refused:
      std::fprintf(stderr,
                   "kestrel-restore: %s is not a plain file (a link or a special file); nothing "
                   "restored\n",
                   sys::in_folder(dir, sys::kLockName).c_str());
      return false;
    // No lock could be had, but no other holder was found either: the user is warned and the work
    // goes on.
    case sys::FolderLock::Status::Unavailable:
      std::fprintf(stderr,
                   "kestrel-restore: cannot lock %s (%s); make sure KESTREL is not running there\n",
                   dir.c_str(), std::strerror(lock.error()));
      return true;
    default: return true;
  }
}

// What to do about a journal that can neither finish nor undo its restore.
void tell_way_out(const std::string& dir) {
  const std::string journal = printable(sys::in_folder(backups_of(dir), db::kRestoreJournalName));
  std::fprintf(stderr,
               "kestrel-restore: while %s is there, nothing is restored\n"
               "  and KESTREL runs no job that writes. Check what is said above (the journal\n"
               "  itself, or a backup it names that is missing or damaged), the backup that\n"
               "  KESTREL.LOG names as put back last, and the data files (kestrel-check).\n"
               "  Then set the journal aside (rename it, to RESTORE.JNL.OLD say) and restore\n"
               "  the backup the files are to be as.\n",
               journal.c_str());
}

// A job cut short leaves its entry in BACKUP/ for the next start to tell; a restore
// that put back whole every file it may have written settles it, as a start does.
void settle_job_cut_short(const std::string& dir, const db::BackupInfo& restored) {
  const db::RestoredJob done = db::settle_restored_job(dir, restored);
  if (!done.entry.found) return;
  const std::string job = done.entry.job.empty()
                              ? "a job cut short before"
                              : "the job " + printable(done.entry.job) + ", cut short before,";
  if (done.settled) {
    std::printf("%s is settled: every file it may have written is back whole\n", job.c_str());
  } else {
    std::printf(
        "%s is not settled: this backup may not hold every file it wrote; the next "
        "start of KESTREL tells of it\n",
        job.c_str());
  }
}

// A restore left unfinished is finished (or undone) first, then a plan of changes cut
// short; false, with the way out told, when it cannot be.
bool finish_interrupted(const std::string& dir) {
  if (db::restore_interrupted(dir)) {
    db::Recovery recovery = db::finish_interrupted_restore(dir);
    std::string text = printable(db::recovery_text(recovery));
    // When the restore cannot be finished, the plan is not touched, and the false result keeps run
    // from restoring anything on top.
    if (recovery.kind == db::Recovery::Kind::Failed) {
      std::fprintf(stderr, "kestrel-restore: %s\n", text.c_str());
      tell_way_out(dir);
      return false;
    }
    std::printf("%s\n", text.c_str());
    // Only a finished recovery hands over the backup it put back; with another outcome the job's
    // entry is left alone here.
    if (recovery.kind == db::Recovery::Kind::Finished) settle_job_cut_short(dir, recovery.restored);
  }
  if (db::plan_interrupted(dir)) {
    const db::PlanRecovery recovery = db::finish_interrupted_plan(dir);
    const std::string text = printable(db::plan_recovery_text(recovery));
    if (recovery.kind == db::PlanRecovery::Kind::Failed) {
      std::fprintf(stderr, "kestrel-restore: %s\n", text.c_str());
      return false;
    }
    std::printf("%s\n", text.c_str());
  }
  return true;
}

// Expects run to have gone through the lock and the unfinished work first. Nothing is written
// before the user agrees, so a refusal or a no leaves the data files as they were. Returns 0 only
// when the files were put back.
int restore(const std::string& dir, const std::string& choice, bool yes) {
  std::string folder = chosen_folder(dir, choice);
  if (folder.empty()) {
    std::fprintf(stderr, "kestrel-restore: no backup %s in %s\n", printable(choice).c_str(),
                 backups_of(dir).c_str());
    return 1;
  }
  db::BackupInfo info;
  if (Problem problem = backup_problem(dir, folder, info); !problem.text.empty()) {
    std::fprintf(stderr, "kestrel-restore: backup %s refused: %s\n", printable(folder).c_str(),
                 printable(problem.text).c_str());
    return 1;
  }
  std::printf("Backup %s (%s, %s) puts back into %s:\n", printable(folder).c_str(),
              printable(info.created).c_str(), printable(info.job).c_str(), dir.c_str());
  std::vector<std::string> names;
  for (const db::BackupFile& f : info.files) {
    std::printf("  %s%s\n", printable(f.name).c_str(),
                f.present ? "" : "  (did not exist: removed)");
    // Absent files are named as well: the restore removes them, so their present state must be in
    // the backup made below.
    names.push_back(f.name);
  }
  // With --yes the question is not asked at all. A no returns 1, like a failure, so a script can
  // tell that nothing was restored.
  if (!yes && !confirmed()) {
    std::printf("nothing restored\n");
    return 1;
  }
  // Must succeed before the first data file is touched: it is what makes the restore undoable, and
  // its folder is handed to restore_with_journal.
  db::BackupResult before = db::make_backup(dir, "before-restore", names, std::time(nullptr));
  if (before.error != 0) {
    std::fprintf(stderr,
                 "kestrel-restore: cannot back up the current files (%s: %s); nothing restored\n",
                 before.where.c_str(), std::strerror(before.error));
    return 1;
  }
  const std::string kept = sys::in_folder(db::kBackupDir, before.info.folder);
  if (std::string failed = db::restore_with_journal(dir, info, before.info.folder);
      !failed.empty()) {
    // The journal tells the two failures apart: while it is there a later run finishes the
    // restore, and without it nothing was put back.
    const char* next =
        db::restore_interrupted(dir)
            ? "the restore is finished by the next run of kestrel-restore or start of KESTREL"
            : "nothing restored";
    std::fprintf(stderr, "kestrel-restore: %s; %s; the files as they were are in %s\n",
                 failed.c_str(), next, kept.c_str());
    return 1;
  }
  std::printf("restored %s; the files as they were are in %s\n",
              file_count(info.files.size()).c_str(), kept.c_str());
  settle_job_cut_short(dir, info);
  return 0;
}

// The command line: options anywhere among the two words, "--" ends the options
// (--help and --version are answered before it is read).
struct Arguments {
  bool yes = false;
  std::vector<std::string> words;
  std::string wrong;  // what is wrong with them, "" when nothing
};

// Does not print or exit: main prints the wrong text with the usage and returns 2. Only the first
// unknown option is named, and it goes before a wrong number of words.
Arguments parse_arguments(const std::vector<std::string>& args) {
  Arguments a;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--yes") {
      a.yes = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      if (a.wrong.empty()) a.wrong = "unknown option " + printable(arg);
    } else {
      a.words.push_back(arg);
    }
  }
  if (!a.wrong.empty()) return a;
  if (a.words.empty()) {
    a.wrong = "no data directory given";
  } else if (a.words.size() > 2) {
    a.wrong = "too many arguments";
  } else if (a.yes && a.words.size() != 2) {
    // With the folder alone the program would only list and have no question to skip, so --yes is
    // refused rather than ignored.
    a.wrong = "--yes goes with a backup to restore";
  }
  return a;
}

int run(const Arguments& a) {
  const std::string dir = sys::own_separators(a.words[0]);
  struct stat st {};
  if (sys::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "kestrel-restore: %s is not a readable data directory\n", dir.c_str());
    return 1;
  }
  // Declared here so that it lives until the listing or the restore has ended.
  sys::FolderLock lock;
  if (a.words.size() == 1) {
    // Listing writes nothing, unless a restore or a plan is left to finish; the list is shown
    // even when that cannot be, so that the backups can be looked at.
    if ((db::restore_interrupted(dir) || db::plan_interrupted(dir)) && lock_folder(dir, lock))
      finish_interrupted(dir);
    return list(dir);
  }
  // The order matters: unfinished work is completed only after the lock step, and a new restore
  // starts only when that has succeeded.
  if (!lock_folder(dir, lock) || !finish_interrupted(dir)) return 1;
  return restore(dir, a.words[1], a.yes);
}

}  // namespace

int main(int argc, char** argv) {
  if (auto done = tools::answer_help_or_version("kestrel-restore", kUsage, argc, argv))
    return *done;
  const Arguments a = parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!a.wrong.empty()) {
    std::fprintf(stderr, "kestrel-restore: %s\n%s", a.wrong.c_str(), kUsage.data());
    return 2;
  }
  try {
    return run(a);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrel-restore: %s\n", e.what());
    return 1;
  }
}
