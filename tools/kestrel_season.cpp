// kestrel-season DATA_DIR --cut-off MM/DD/YY [--apply]: the new season in one plan, after
// an archive of the season ending that the automatic backups never prune.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command_line.h"
#include "db/backup.h"
#include "db/plan.h"
#include "db/specs.h"
#include "plan_command.h"
#include "season_apply.h"
#include "season_edits.h"
#include "system/shown_path.h"

namespace {

// Rolls a data folder over to a new season, or shows what that would do. main answers help,
// version and unknown options, read_arguments turns the command line into Arguments or an exit
// status, and roll_over does the rest. There the folder is locked (with --apply) and settled
// before the edits are worked out; then the date is checked, the edits and a reindex of every file
// become one plan, and that plan is refused, shown or applied. A Failure thrown on the way ends in
// exit status 1, a bad date in 2.
constexpr std::string_view kProgram = "kestrel-season";

constexpr std::string_view kUsage =
    "usage: kestrel-season DATA_DIR --cut-off MM/DD/YY [--apply]\n"
    "\n"
    "Rolls the data folder over to a new season as one plan: YEARS PLAYED one more\n"
    "for every player; the statistics, FUND RAISER and PAID of every player cleared\n"
    "as the zero-out jobs clear them (OWES becomes the dues); WON, LOST and TIED of\n"
    "every team cleared (GAMES and PCT with them); the charter's AGE-CUT-OFF-DATE\n"
    "set to the date given; every LG.AGE recalculated on that date as the league-age\n"
    "job does; every file reindexed. Without --apply the plan and its summary are\n"
    "only shown; nothing is written. With --apply, before anything is written, a\n"
    "season archive of every data file is made in DATA_DIR/BACKUP/ (its name ends in\n"
    "season-YYYY-end, YYYY the year of the season ending); the automatic backups\n"
    "never prune it, and kestrel-restore lists and restores it like any backup. The\n"
    "plan is then written whole, under the folder lock, and logged in\n"
    "DATA_DIR/KESTREL.LOG.\n"
    "Exit status: 0 the plan was shown or applied, 1 refused (nothing written),\n"
    "2 bad arguments.\n"
    "Options: --cut-off MM/DD/YY the new season's cut-off date, --apply write the plan,\n"
    "--help this text, --version the version.\n";

// Not derived from std::exception, so main needs its own catch for it. The message must carry the
// whole text for the user: main adds only the program's name.
struct Failure {
  std::string message;
};

using tools::complain;
using tools::say;
using tools::tell_applied;

struct Arguments {
  std::string dir;
  std::string cutoff;  // MM/DD/YY
  bool apply = false;
};

// Reads two characters from `at` on without a bounds check, so the caller must know that at + 1 is
// inside the text.
bool digits_at(std::string_view text, std::size_t at) {
  return text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' && text[at + 1] <= '9';
}

// MM/DD/YY in form; whether it is a calendar date is the record form's check.
bool date_form(std::string_view text) {
  // The length test comes first and && stops there, which keeps the fixed positions after it in
  // range. "07/31/97" passes, "7/31/97" fails on its seven characters, and "13/45/97" passes here
  // and is left to cutoff_problem.
  return text.size() == 8 && digits_at(text, 0) && text[2] == '/' && digits_at(text, 3) &&
         text[5] == '/' && digits_at(text, 6);
}

// "" when the date is one the charter's form takes, else why not.
std::string cutoff_problem(const Arguments& args) {
  // A trial plan with the charter edit alone, made for its problems and then dropped; the first
  // reason is all that is returned.
  const db::Plan check = db::make_plan(
      args.dir, "season", {{state::CHARTER, 0, db::field::kCharterAgeCutoff, args.cutoff}});
  for (const db::PlanProblem& p : check.problems) return p.reason;
  return "";
}

void summarize(const tools::SeasonEdits& asked, const std::string& archive) {
  say("players: " + std::to_string(asked.players) + ", league ages changed: " +
      std::to_string(asked.ages_changed) +
      (asked.born_after_cutoff > 0
           ? ", born after the cut-off (age left): " + std::to_string(asked.born_after_cutoff)
           : ""));
  say("teams: " + std::to_string(asked.teams));
  say(archive);
}

int roll_over(const Arguments& args) {
  const std::string& dir = args.dir;
  // Taken before the records are read, so the plan is built and written under the same lock.
  if (args.apply) {
    if (std::string why = tools::lock_folder(dir, kProgram); !why.empty())
      throw Failure{why + "; nothing written"};
  }
  // Runs without --apply too: a plan cut short earlier is finished or undone first, so that the
  // new one starts from settled records.
  if (std::string why = tools::settle_folder(dir, kProgram); !why.empty())
    throw Failure{why + "; nothing written"};
  // Checked apart from the full plan, so a bad date is answered as a bad argument (2) and not as a
  // refused plan (1).
  if (std::string why = cutoff_problem(args); !why.empty()) {
    complain(std::string(kProgram) + ": --cut-off " + args.cutoff + ": " + why);
    return 2;
  }

  const tools::SeasonEdits asked = tools::season_edits(dir, args.cutoff);
  db::Plan plan = db::make_plan(dir, "season", asked.edits);
  db::reindex_every_file(plan);
  // Problems met while collecting the edits and those of the plan itself are joined, so that one
  // refusal lists them all.
  std::vector<std::string> problems = asked.problems;
  for (std::string& line : db::problem_lines(plan)) problems.push_back(std::move(line));
  if (!problems.empty()) return tools::refuse_plan(kProgram, problems);
  for (const std::string& line : db::preview_lines(plan)) say(line);

  const int year = tools::season_ending(plan);
  if (!args.apply) {
    summarize(asked, "season archive: made in " + sys::in_folder(dir, db::kBackupDir) +
                         " as <date>_<time>_" + db::season_archive_job(year) + " when applied");
    say("nothing written: this is the plan; kestrel-season --apply writes it");
    return 0;
  }
  const tools::SeasonApplied season = tools::apply_season(plan, year, kProgram);
  const db::Applied& done = season.applied;
  // No archive name means the run stopped before there was an archive to speak of; when there is
  // one but the plan was not applied, the next check tells the user that it stays.
  if (season.archive.empty()) throw Failure{done.problem};
  const std::string archive = sys::in_folder(dir, season.archive);
  if (!done.applied) throw Failure{done.problem + " (the season archive stays: " + archive + ")"};
  summarize(asked, "season archive: " + archive);
  tell_applied(kProgram, dir, done);
  return 0;
}

// The arguments, or the exit status of a refusal.
std::variant<Arguments, int> read_arguments(int argc, char** argv) {
  Arguments args;
  std::vector<std::string> words;
  bool options = true;
  bool cutoff_given = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    // After "--" every word is taken as a folder, so one called "--apply" can still be given.
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--apply") {
      args.apply = true;
    } else if (options && arg == "--cut-off") {
      if (k + 1 == argc) return tools::refuse_command_line(kProgram, "--cut-off needs a date", kUsage);
      // Takes the next word whatever it looks like: "--cut-off --apply" makes "--apply" the date,
      // which date_form then refuses. Given twice, the last date counts.
      args.cutoff = argv[++k];
      cutoff_given = true;
    } else {
      words.emplace_back(arg);
    }
  }
  if (words.size() != 1) {
    return tools::refuse_command_line(
        kProgram, words.empty() ? "too few arguments" : "too many arguments", kUsage);
  }
  args.dir = words[0];
  if (!cutoff_given) return tools::refuse_command_line(kProgram, "--cut-off MM/DD/YY is needed", kUsage);
  if (!date_form(args.cutoff)) {
    return tools::refuse_command_line(
        kProgram, "--cut-off " + tools::terminal_text(args.cutoff) + " is not MM/DD/YY", kUsage);
  }
  if (!tools::is_folder(args.dir)) {
    return tools::refuse_command_line(kProgram, tools::terminal_text(args.dir) + " is not a folder",
                                      kUsage);
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto done = tools::answer_help_or_version(kProgram, kUsage, argc, argv)) return *done;
  if (auto option = tools::unknown_option(argc, argv, {"--apply", "--cut-off"})) {
    return tools::refuse_command_line(kProgram, "unknown option " + *option, kUsage);
  }
  const std::variant<Arguments, int> read = read_arguments(argc, argv);
  if (const int* status = std::get_if<int>(&read)) return *status;
  try {
    return roll_over(std::get<Arguments>(read));
  } catch (const Failure& f) {
    complain(std::string(kProgram) + ": " + f.message);
    return 1;
  } catch (const std::exception& e) {
    complain(std::string(kProgram) + ": " + e.what());
    return 1;
  }
}
