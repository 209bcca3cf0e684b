#pragma once
// Plans: a set of record changes computed before anything is written. A plan is made
// from the edits asked for and checked whole (every value as the record form checks
// what a user types; one bad value refuses the plan, each one named); it can be shown
// line by line; it is applied whole or not at all, under the folder lock, after one
// backup, through a journal in BACKUP/ flushed before the first record is written. A
// plan cut short is finished or undone by the next start of KESTREL or run of a tool.
// Derived fields are recalculated as the global edit recalculates them, and a file
// whose index key changed is reindexed as Reindex All Files would. Everything is
// logged in KESTREL.LOG. Nothing here shows anything.
//
//   std::vector<db::EditRequest> edits{{state::PLAYER, 41, db::field::kPlayerPaid, "45"}};
//   db::Plan plan = db::make_plan(dir, "import-PLAYER", edits);
//   if (!plan.problems.empty()) ...                  // each one: file, record, label, why
//   for (const std::string& line : db::preview_lines(plan)) ...
//   db::Applied done = db::apply_plan(plan, "kestrel-import");
//   // done.applied, done.backup ("BACKUP/<folder>") or done.problem

#include <string>
#include <string_view>
#include <vector>

#include "db/field_text.h"  // value_text: a field's value as the plan and the export give it

namespace db {

inline constexpr std::string_view kPlanJournalName = "PLAN.JNL";  // in BACKUP/

// One edit asked for: a field of a record set to a value.
struct EditRequest {
  int file = 0;    // state::CHARTER .. state::SPONSORS
  int record = 0;  // as the screens number records: its place in the file less one
                   // (the first place holds no data); the charter record is 0
  int field = 0;   // field number of the file (0 .. its last field)
  // The new value as a user types it or kestrel-export writes it, in UTF-8: texts as
  // they are (trailing blanks do not count), dates MM/DD/YY or MM/DD/YYYY (empty: no
  // date), numbers as plain decimals (empty: 0).
  std::string value;
};

// One field a plan changes, its values as kestrel-export writes them: texts without
// trailing blanks, dates MM/DD/YYYY, numbers as plain decimals.
struct PlanChange {
  int file = 0;
  int record = 0;  // numbered as in EditRequest
  int field = 0;
  std::string label;     // the field's label without ": " ("PAID"), numbered where the
                         // file has it more than once ("PH", "PH (2)", "PH (3)")
  std::string before;    // as the record holds it now
  std::string after;     // as the plan leaves it
  bool derived = false;  // recalculated from the fields asked for, not asked for itself
};

// Why one edit cannot be made.
struct PlanProblem {
  int file = 0;
  int record = 0;
  std::string label;   // "" when the field number itself is wrong
  std::string value;   // as asked for
  std::string reason;  // "longer than its 25 characters", "not a calendar date", ...
};

// One record a plan writes whole: its place in the file and its bytes before and after.
struct PlanRecord {
  int file = 0;
  int place = 0;  // 1-based place in the record file (record number + 1; the charter 1)
  std::string before;
  std::string after;
};

// A plan: the changes it makes, or why it cannot be made. Edits that set a field to the
// value it has already change nothing and are left out.
struct Plan {
  std::string data_dir;               // the data folder (a host path), as make_plan was given it
  std::string job;                    // its name in KESTREL.LOG and in the backup's folder name
  std::vector<PlanChange> changes;    // in the order asked for, each record's derived
                                      // fields after its own changes
  std::vector<PlanProblem> problems;  // any: the plan is refused, nothing is applied
  std::vector<PlanRecord> records;    // the records written, in file and place order
  std::vector<int> reindexed;         // files whose index and deleted-record list are
                                      // rebuilt (an index key field changed)

  bool refused() const { return !problems.empty(); }
  bool empty() const { return records.empty(); }
};

// Reads the records of the folder and makes the plan of the edits; nothing is written.
// An edit of a file that cannot be read (or whose charter cannot) is refused naming
// why.
Plan make_plan(const std::string& data_dir, std::string_view job,
               const std::vector<EditRequest>& edits);

// Has the plan rebuild the index and deleted-record list of every file (LEAGUE ..
// SPONSORS), as Reindex All Files does, whatever keys it changes.
void reindex_every_file(Plan& plan);

// One line per change ("PLAYER record 41 PAID: 0 -> 45", texts in double quotes),
// then the counts by file and field ("PLAYER PAID: 12 changes"), then a line per file
// reindexed; a plan with nothing to change is the one line "nothing to change".
std::vector<std::string> preview_lines(const Plan& plan);

// One line per problem: "PLAYER record 41 PAID \"abc\": not a number".
std::vector<std::string> problem_lines(const Plan& plan);

// How applying a plan went.
struct Applied {
  bool applied = false;  // every change is on disk (an empty plan: nothing to do)
  std::string backup;    // "BACKUP/<folder>": the files as they were before the plan
  std::string problem;   // when not applied: why; the folder is as it was, or (when the
                         // text says so) the journal is left for the next run
  std::string warning;   // when applied: what the user should still be told ("" when
                         // nothing: the change log could not be written)
};

// Applies a plan made by make_plan: takes the folder lock for `program` (unless this
// process holds the folder already), finishes any plan or restore cut short first,
// refuses a refused plan and one whose records changed since it was made, backs up the
// files the plan touches, writes the journal, writes the records, reindexes, logs,
// and removes the journal.
Applied apply_plan(const Plan& plan, std::string_view program);

// What the search for a plan cut short found and did.
struct PlanRecovery {
  enum class Kind {
    None,        // no plan was cut short
    Finished,    // its records are all written now, its indexes rebuilt
    RolledBack,  // it could not be finished: the files are as they were before it
    Failed,      // neither could be done; the journal stays
  };
  Kind kind = Kind::None;
  std::string job;      // the plan's job name
  std::string backup;   // "BACKUP/<folder>" of the files as they were before it
  std::string problem;  // for RolledBack and Failed: why
};

// Whether a plan's journal is left in the data folder.
bool plan_interrupted(const std::string& data_dir);

// Finishes (or undoes) a plan cut short, logged in KESTREL.LOG; the caller holds the
// folder lock. Record files are written in place, so descriptors open on them (a
// start by another program) see the result.
PlanRecovery finish_interrupted_plan(const std::string& data_dir);

// One line for the user about a recovery (Kind::None: "").
std::string plan_recovery_text(const PlanRecovery& recovery);

// Whether a field of a file is recalculated rather than set: a computed field (GAMES,
// PCT, OWES) or the edit stamp. Such a field cannot be asked for in an edit.
bool is_derived_field(int file, int field);

// The first field of the file's index key after the status that leads the PLAYER and
// ADULTS keys: the player's and the adult's NAME, the team's IDNO, the league's GROUP,
// the sponsor's and the charter's NAME. It says which record a row of an export was.
int first_key_field(int file);

// One record as it is now, its values as PlanChange gives them (one per field).
struct RecordValues {
  bool live = false;                // a data record in use: inside the file, before the next-record
                                    // number, not deleted
  std::vector<std::string> values;  // when live: field 0 .. the last field
  std::string problem;              // when not live: why ("deleted", "past the last
                                    // record", or what could not be read)
};

// Reads one record of the folder (numbered as in EditRequest); nothing is written.
RecordValues record_values(const std::string& data_dir, int file, int record);

}  // namespace db
