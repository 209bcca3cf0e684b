// kestrel-rename DATA_DIR team|league|sponsor OLD NEW [--apply] [--merge]: a name
// changed in every field of every file that holds it, shown as a plan and, with
// --apply, written.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "db/plan.h"
#include "plan_command.h"
#include "rename_edits.h"

namespace {

// Changes one name wherever the records hold it. main checks the words and fills a RenameRequest;
// rename then takes the lock if it is to write, settles the folder, has rename_edits collect the
// edits and makes a plan of them. The plan is refused, shown, or shown and applied as a whole.
// Lock and settling come before the records are read, so that the plan fits the files that
// apply_plan changes.
constexpr std::string_view kProgram = "kestrel-rename";

constexpr std::string_view kUsage =
    "usage: kestrel-rename DATA_DIR team|league|sponsor OLD NEW [--apply] [--merge]\n"
    "\n"
    "Changes the name of a team, a league or a sponsor in every field of every file\n"
    "that holds it, as one plan:\n"
    "  team     TEAMS NAME, LEAGUE TEAM01 .. TEAM20, ADULTS TEAM, PLAYER TEAM,\n"
    "           SPONSORS CURRENT TEAM\n"
    "  league   LEAGUE NAME, TEAMS LEAGUE, ADULTS LEAGUE, PLAYER LEAGUE,\n"
    "           SPONSORS CURRENT LEAGUE\n"
    "  sponsor  SPONSORS NAME, TEAMS SPONSOR\n"
    "Only fields that hold OLD exactly are changed (trailing blanks do not count;\n"
    "case does). Refused, with nothing written: an OLD that no live record holds\n"
    "(or that is a league's GROUP, not its name), a NEW longer than one of those\n"
    "fields or outside the PC character set, and a NEW that records hold already\n"
    "(another team, league or sponsor; for a league also a league's GROUP) unless\n"
    "--merge is given. Without --apply the plan is only shown: one line per change,\n"
    "then the counts; nothing is written. With --apply it is written whole, under\n"
    "the folder lock, after a backup of the files it changes (in DATA_DIR/BACKUP/),\n"
    "and logged in DATA_DIR/KESTREL.LOG; the indexes whose keys change are rebuilt.\n"
    "Exit status: 0 the plan was shown or applied, 1 refused (nothing written),\n"
    "2 bad arguments.\n"
    "Options: --apply write the plan, --merge take a NEW that names another,\n"
    "--help this text, --version the version.\n";

// For a folder that cannot be locked or settled and a plan that could not be applied; a refused
// name goes through refuse_plan instead.
struct Failure {
  std::string message;
};

// Returns the exit status. request.kind must not be null: main has checked it, and the plan's name
// is made from its word.
int rename(const std::string& dir, const tools::RenameRequest& request, bool apply) {
  if (apply) {
    if (std::string why = tools::lock_folder(dir, kProgram); !why.empty())
      throw Failure{why + "; nothing written"};
  }
  // Runs for a preview too, and after the lock when there is one, as settling may have to change
  // the folder.
  if (std::string why = tools::settle_folder(dir, kProgram); !why.empty())
    throw Failure{why + "; nothing written"};

  const tools::RenameEdits asked = tools::rename_edits(dir, request);
  // Refusal has two stages: first what rename_edits finds wrong with the request, then what
  // make_plan finds wrong with the edits. With problems at the first stage no plan is made.
  if (!asked.problems.empty()) return tools::refuse_plan(kProgram, asked.problems);
  const db::Plan plan = db::make_plan(dir, "rename-" + std::string(request.kind->word), asked.edits);
  if (plan.refused()) return tools::refuse_plan(kProgram, db::problem_lines(plan));
  // Told only once nothing is refused, so a refusal is not mixed with notes.
  for (const std::string& note : asked.notes) tools::say(note);
  for (const std::string& line : db::preview_lines(plan)) tools::say(line);
  // An empty plan ends here with status 0, with --apply as well, so apply_plan is not called for
  // nothing.
  if (plan.empty()) return 0;
  if (!apply) {
    tools::say("nothing written: this is the plan; kestrel-rename --apply writes it");
    return 0;
  }
  const db::Applied done = db::apply_plan(plan, kProgram);
  if (!done.applied) throw Failure{done.problem};
  tools::tell_applied(kProgram, dir, done);
  return 0;
}

// Only spaces count as blank: an empty text and three spaces are blank, while a tab or a space
// followed by A is not.
bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

int main(int argc, char** argv) {
  if (auto done = tools::answer_help_or_version(kProgram, kUsage, argc, argv)) return *done;
  if (auto option = tools::unknown_option(argc, argv, {"--apply", "--merge"})) {
    return tools::refuse_command_line(kProgram, "unknown option " + *option, kUsage);
  }
  const tools::Arguments arguments = tools::split_arguments(argc, argv);
  const std::vector<std::string>& words = arguments.words;
  const bool apply = arguments.has("--apply");
  tools::RenameRequest request;
  request.merge = arguments.has("--merge");
  // The options are already split off, so four words must be left: folder, kind, old name and new
  // name. A name with spaces has to reach the program as one argument.
  if (words.size() != 4) {
    return tools::refuse_command_line(
        kProgram, words.size() < 4 ? "too few arguments" : "too many arguments", kUsage);
  }
  const std::string& dir = words[0];
  request.kind = tools::name_kind(words[1]);
  if (request.kind == nullptr) {
    return tools::refuse_command_line(
        kProgram, "unknown kind " + tools::terminal_text(words[1]) + " (team, league or sponsor)",
        kUsage);
  }
  request.old_name = words[2];
  request.new_name = words[3];
  // A blank old name would match every empty field, a blank new one empty them.
  if (blank(request.old_name) || blank(request.new_name)) {
    return tools::refuse_command_line(kProgram, "OLD and NEW must not be blank", kUsage);
  }
  // The folder is looked at last, after the checks that need only the words.
  if (!tools::is_folder(dir)) {
    return tools::refuse_command_line(kProgram, tools::terminal_text(dir) + " is not a folder",
                                      kUsage);
  }
  try {
    return rename(dir, request, apply);
  } catch (const Failure& f) {
    tools::complain(std::string(kProgram) + ": " + f.message);
    return 1;
  } catch (const std::exception& e) {
    tools::complain(std::string(kProgram) + ": " + e.what());
    return 1;
  }
}
