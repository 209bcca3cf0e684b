// kestrel-import DATA_DIR FILE CSV [--apply]: the cells of a sheet that differ from the
// records, shown as a plan and, with --apply, written.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "csv.h"
#include "db/plan.h"
#include "db/specs.h"
#include "export_form.h"
#include "plan_tool.h"
#include "sheet_edits.h"
#include "system/shown_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace {

// Compares a sheet with the records and writes back only the cells that differ. import reads and
// parses the sheet first, then takes the folder lock if it is to write, settles the folder and
// asks sheet_edits for the changed cells. make_plan turns these into a plan. One problem in the
// sheet or in the plan refuses the whole; otherwise the plan is shown and, with apply set, handed
// to apply_plan. Failures that stop the work are thrown, and main turns them into status 1.
constexpr int kStandardInput = 0;
// Far more than the export of the largest file: a bigger CSV is not one of them.
constexpr std::size_t kLargestSheet = std::size_t{64} << 20;

constexpr std::string_view kUsage =
    "usage: kestrel-import DATA_DIR FILE CSV [--apply]\n"
    "\n"
    "Reads back a CSV of one record file in the form kestrel-export writes it, after\n"
    "a spreadsheet has changed some of its cells, and makes the plan of the cells\n"
    "that differ from the records. FILE is CHARTER, LEAGUE, TEAMS, ADULTS, PLAYER or\n"
    "SPONSORS; CSV is the sheet (- for standard input). The sheet needs the RECORD\n"
    "column and may hold any of the file's other columns, headed as the export heads\n"
    "them, in any order. Without --apply the plan is only shown: one line per change,\n"
    "then the counts; nothing is written. With --apply it is written whole, under the\n"
    "folder lock, after a backup of the files it changes (in DATA_DIR/BACKUP/), and\n"
    "logged in DATA_DIR/KESTREL.LOG; an index whose key changes is rebuilt.\n"
    "Each value is checked as the record form checks what is typed; a row whose key\n"
    "field (a player's NAME, a team's IDNO, ...) is no longer the record's, a RECORD\n"
    "that is no live record, a column that is no field of the file and a text the PC\n"
    "character set cannot hold are refused, each named, and then nothing is written.\n"
    "Computed fields (GAMES, PCT, OWES), the edit stamp and the charter's counters\n"
    "are not taken from the sheet: they are recalculated or kept.\n"
    "Exit status: 0 the plan was shown or applied, 1 refused (nothing written),\n"
    "2 bad arguments.\n"
    "Options: --apply write the plan, --help this text, --version the version.\n";

// Thrown where the work cannot go on at all; problems in the sheet's cells are gathered in a list
// instead, so that they can be told together.
struct Failure {
  std::string message;
};

using tools::complain;
using tools::say;

// The whole sheet, from a file or from standard input.
std::string read_sheet(const std::string& path) {
  const bool from_input = path == "-";
  // Standard input is not given to the owner, so -1 here is no error by itself; only a named file
  // that did not open is.
  sys::UniqueFd fd(from_input ? -1 : sys::open_file(path, O_RDONLY | O_CLOEXEC));
  if (!from_input && fd.get() < 0)
    throw Failure{"cannot open " + path + ": " + sys::open_error_text(errno)};
  const int from = from_input ? kStandardInput : fd.get();
  std::string text;
  char chunk[65536];
  for (;;) {
    const sys::IoResult r = sys::read_full(from, chunk, sizeof chunk);
    text.append(chunk, r.done);
    if (r.error != 0) throw Failure{"cannot read " + path + ": " + std::strerror(r.error)};
    // Checked after each chunk, so the text passes the limit by at most one chunk before it is
    // refused; a sheet of exactly 64 MiB still goes through.
    if (text.size() > kLargestSheet) throw Failure{path + " is too large for a sheet of records"};
    // A chunk that is not full marks the end: 100000 bytes come as 65536 and 34464. A size that is
    // a multiple of 65536 takes one more read, of 0 bytes.
    if (r.done < sizeof chunk) return text;
  }
}

int import(const std::string& dir, int file, const std::string& sheet_path, bool apply) {
  // Parsed before the folder is locked or settled, so a sheet that cannot be parsed is refused
  // without touching the data folder.
  const tools::CsvTable sheet = tools::read_csv(read_sheet(sheet_path));
  if (!sheet.problem.empty()) {
    throw Failure{sheet_path + " line " + std::to_string(sheet.problem_line) + ": " +
                  sheet.problem + "; nothing written"};
  }
  // The lock comes before the records are read, so that the plan is worked out on the files it
  // will change. A mere preview does not ask for it.
  if (apply) {
    if (std::string why = tools::lock_folder(dir, "kestrel-import"); !why.empty()) throw Failure{why + "; nothing written"};
  }
  // Done for a preview too; a text that is not empty is the reason to stop.
  if (std::string why = tools::settle_folder(dir, "kestrel-import"); !why.empty()) throw Failure{why + "; nothing written"};

  const tools::SheetEdits asked = tools::sheet_edits(
      file, sheet, [&](int record) { return db::record_values(dir, file, record); });
  for (const std::string& note : asked.notes) say(note);
  // The values of the rows that could be read are checked too, so that one run names
  // every problem of the sheet.
  const db::Plan plan = db::make_plan(dir, "import-" + std::string(db::file_name(file)),
                                      asked.edits);
  // Problems found in the sheet come first, then those the plan found in the values; one of either
  // kind stops everything.
  std::vector<std::string> problems = asked.problems;
  std::ranges::copy(db::problem_lines(plan), std::back_inserter(problems));
  if (!problems.empty()) return tools::refuse_plan("kestrel-import", problems);
  for (const std::string& line : db::preview_lines(plan)) say(line);
  // With no change there is nothing to apply, so even --apply ends here with status 0, before
  // apply_plan is reached.
  if (plan.empty()) return 0;
  if (!apply) {
    say("nothing written: this is the plan; kestrel-import --apply writes it");
    return 0;
  }
  const db::Applied done = db::apply_plan(plan, "kestrel-import");
  if (!done.applied) throw Failure{done.problem};
  say("applied; the files as they were are in " + sys::in_folder(dir, done.backup));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto done = tools::answer_help_or_version("kestrel-import", kUsage, argc, argv)) return *done;
  if (auto option = tools::unknown_option(argc, argv, {"--apply"})) {
    return tools::refuse_command_line("kestrel-import", "unknown option " + *option, kUsage);
  }
  bool apply = false;
  std::vector<std::string> words;
  bool options = true;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    // After -- a word is taken as it stands, so a sheet whose name is --apply can be given as --
    // --apply.
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--apply") {
      apply = true;
    } else {
      words.emplace_back(arg);
    }
  }
  if (words.size() != 3) {
    return tools::refuse_command_line(
        "kestrel-import", words.size() < 3 ? "too few arguments" : "too many arguments", kUsage);
  }
  const std::string& dir = words[0];
  const int file = tools::file_number(words[1]);
  if (file < 0) {
    return tools::refuse_command_line("kestrel-import",
                                      "unknown file " + tools::printable_text(words[1]) +
                                          " (CHARTER, LEAGUE, TEAMS, ADULTS, PLAYER or SPONSORS)",
                                      kUsage);
  }
  // Checked here rather than in import, so that a wrong folder counts as a bad argument, status 2,
  // and not as a refusal, status 1.
  if (!tools::is_directory(dir)) {
    return tools::refuse_command_line("kestrel-import", tools::printable_text(dir) + " is not a folder",
                                      kUsage);
  }
  try {
    return import(dir, file, words[2], apply);
  } catch (const Failure& f) {
    complain("kestrel-import: " + f.message);
    return 1;
  } catch (const std::exception& e) {
    complain(std::string("kestrel-import: ") + e.what());
    return 1;
  }
}
