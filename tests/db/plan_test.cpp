// Plans of record changes: checked whole, shown, applied whole with their backup and
// log, derived fields and indexes kept up, and a plan cut short finished or undone.

#include "db/plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/backup.h"
#include "db/change_log.h"
#include "db/integrity.h"
#include "db/specs.h"
#include "support/file_check.h"
#include "support/fixtures.h"
#include "support/plan_cut_short.h"

namespace {

using db::EditRequest;
using testing_support::read_file;
using testing_support::read_record;
using testing_support::TempDir;
using namespace db::field;

// Looks a field up by its label, so a test need not fix the field's position in the record. Labels
// that repeat within a file, such as PH in TEAMS, can't be told apart this way, and the phone test
// below uses plain numbers instead.
int field(int file, const char* label) { return testing_support::field_number(file, label); }

// Reads the whole folder into memory and returns what the integrity check keeps. An empty result
// after a plan is applied means that the derived fields and indexes still agree with the records.
std::vector<db::Finding> findings(const std::string& dir) {
  db::FolderBytes bytes;
  db::read_folder(dir, bytes);
  return db::check_folder(bytes, {}).kept();
}

// Two players who owe, one deleted; a team with a record; room for a few more.
class Plans : public ::testing::Test {
 protected:
  // Derived fields are written to agree with their sources: OWES is 30 - 0, GAMES is 2 + 1 and PCT
  // is 2/3. Edits number the players 1 to 3 in the order added here. read_record also counts the
  // record at the head of the file, so ADAMS is record 1 in an edit and 2 there.
  void SetUp() override {
    data.charter().set(kCharterName, "RIVER VALLEY YOUTH").set(kCharterAgeCutoff, "07/31/95");
    data.add(state::PLAYER)
        .set("NAME", "ADAMS, TOM")
        .set("STATUS", "A")
        .set("TEAM", "CUBS")
        .set(kPlayerDob, "03/15/85")
        .set("DUES", 30.0)
        .set("OWES", 30.0);
    data.add(state::PLAYER)
        .set("NAME", "BAKER, ANN")
        .set("STATUS", "A")
        .set("DUES", 45.0)
        .set("PAID", 45.0);
    data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
    data.add(state::TEAMS)
        .set("IDNO", "0001")
        .set("NAME", "CUBS")
        .set("WON", 2)
        .set("LOST", 1)
        .set("GAMES", 3.0)
        .set("PCT", 2.0 / 3.0);
    data.write();
  }
  // Reads the folder as it stands now, so a test that needs a stale plan must build it before
  // changing the data. The job name given here is the one the log lines and recovery text are
  // searched for.
  db::Plan plan(const std::vector<EditRequest>& edits) {
    return db::make_plan(dir.path(), "import-test", edits);
  }
  std::string log() { return read_file(dir.file(std::string(db::kLogName))); }

  // Must be declared before data, whose initializer takes its path: members are built in order of
  // declaration and destroyed in reverse.
  TempDir dir;
  testing_support::DataSet data{dir.path()};
};

// Each case is one bad edit paired with a good one, so the empty record list proves that a single
// bad value also holds back the edits that would have passed.
TEST_F(Plans, EachBadValueIsNamedAndRefusesTheWholePlan) {
  const int paid = kPlayerPaid;
  struct Case {
    EditRequest edit;
    std::string label;
    std::string reason;
  };
  // Several cases sit just past one limit while passing another. The long name has 27 characters
  // for 25 places. WON 40000 fails the 16-bit range, while 1000 passes it but needs four digits
  // where the mask has three. The euro sign has no place in the PC character set; the smiley has
  // one, but at code 1, a control code, hence its different reason.
  const Case cases[] = {
      {{state::PLAYER, 1, kPlayerName, "ADAMS, THOMAS ALEXANDER JR."},
       "NAME",
       "longer than its 25 characters"},
      {{state::PLAYER, 1, kPlayerName, "ADAMS, \xE2\x82\xAC"},
       "NAME",
       "holds \xE2\x82\xAC, which the PC character set lacks"},
      {{state::PLAYER, 1, kPlayerName, "ADAMS\tTOM"}, "NAME", "holds a control character"},
      {{state::PLAYER, 1, kPlayerName, "ADAMS \xE2\x98\xBA"}, "NAME", "holds a control character"},
      {{state::PLAYER, 1, kPlayerName, "ADAMS \xFF"}, "NAME", "not UTF-8 text"},
      {{state::PLAYER, 1, paid, "45 dollars"}, "PAID", "not a number"},
      {{state::PLAYER, 1, paid, "1000"}, "PAID", "too big for the field ($###.##)"},
      {{state::PLAYER, 1, paid, "nan"}, "PAID", "not a number"},
      {{state::TEAMS, 1, field(state::TEAMS, "WON"), "2.5"}, "WON", "not a whole number"},
      {{state::TEAMS, 1, field(state::TEAMS, "WON"), "40000"}, "WON", "outside -32768 .. 32767"},
      {{state::TEAMS, 1, field(state::TEAMS, "WON"), "1000"}, "WON", "too big for the field (###)"},
      {{state::PLAYER, 1, kPlayerDob, "02/30/86"}, "D.O.B", "not a calendar date (MM/DD/YY)"},
      {{state::PLAYER, 1, kPlayerDob, "03/15/2086"},
       "D.O.B",
       "the year 2086 cannot be kept: the file's two digits stand for 1986"},
      {{state::PLAYER, 1, kPlayerOwes, "0"}, "OWES", "recalculated from other fields, never set"},
      {{state::CHARTER, 0, kCharterNtPl, "9"}, "NTPL", "kept by the program, never set"},
      {{state::PLAYER, 3, paid, "5"}, "PAID", "deleted"},
      {{state::PLAYER, 4, paid, "5"}, "PAID", "past the last record of PLAYER (record 3)"},
      {{state::PLAYER, 0, paid, "5"},
       "PAID",
       "record 0 is the file's first record and holds no data"},
      {{state::CHARTER, 1, kCharterName, "X"}, "CHARTER NAME", "the charter has only its record 0"},
      {{state::PLAYER, 1, 71, "5"}, "", "no field 71 in PLAYER"},
  };
  for (const Case& c : cases) {
    // The good edit goes first, so a refusal can't come from the plan simply stopping at its first
    // edit.
    const db::Plan p = plan({{state::PLAYER, 2, paid, "50"}, c.edit});
    // Has to be an ASSERT: the lines below index problems[0], which must exist.
    ASSERT_EQ(p.problems.size(), 1u) << c.edit.value;
    EXPECT_EQ(p.problems[0].label, c.label) << c.edit.value;
    EXPECT_EQ(p.problems[0].reason, c.reason) << c.edit.value;
    EXPECT_EQ(p.problems[0].value, c.edit.value);
    EXPECT_TRUE(p.records.empty()) << "a refused plan writes nothing";
  }
  // The second value is valid alone and is refused because the same field was already asked for.
  // The first is reported for its own fault, so both edits appear, and the second reason quotes
  // the first value.
  const db::Plan p = plan({{state::PLAYER, 1, paid, "abc"}, {state::PLAYER, 1, paid, "5"}});
  EXPECT_EQ(
      db::problem_lines(p),
      (std::vector<std::string>{"PLAYER record 1 PAID \"abc\": not a number",
                                "PLAYER record 1 PAID \"5\": asked for twice, also as \"abc\""}));
  // Applying a refused plan must stop before the backup step, which is why not even the BACKUP
  // folder may appear.
  const db::Applied applied = db::apply_plan(p, "test");
  EXPECT_FALSE(applied.applied);
  EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP")));
}

TEST_F(Plans, ChangesAreShownWithTheFieldsTheyRecalculateAndCounted) {
  // Five edits, of which two vanish: 45.00 equals the stored 45, and the blanks after BAKER, ANN
  // are only padding. The other three each touch one field and bring three derived ones along:
  // OWES 30 - 45 = -15, GAMES 2 + 2 = 4 and PCT 2 / 4 = 0.5. That makes the 6 changes in 2
  // records.
  const db::Plan p = plan({{state::PLAYER, 1, kPlayerPaid, "45"},
                           {state::PLAYER, 2, kPlayerPaid, "45.00"},  // as it is
                           {state::PLAYER, 2, kPlayerName, "BAKER, ANN   "},
                           {state::PLAYER, 1, kPlayerDob, "3/16/1985"},
                           {state::TEAMS, 1, field(state::TEAMS, "LOST"), "2"}});
  // The streamed text is evaluated only when the assertion fails, so taking element 0 never
  // touches an empty list.
  ASSERT_TRUE(p.problems.empty()) << db::problem_lines(p)[0];
  // The order is part of the check: changes record by record with the recalculated fields after
  // those asked for, then a count per field, then the total.
  EXPECT_EQ(db::preview_lines(p),
            (std::vector<std::string>{
                "PLAYER record 1 PAID: 0 -> 45",
                "PLAYER record 1 D.O.B: \"03/15/1985\" -> \"03/16/1985\"",
                "PLAYER record 1 OWES: 30 -> -15 (recalculated)",
                "TEAMS record 1 LOST: 1 -> 2",
                "TEAMS record 1 GAMES: 3 -> 4 (recalculated)",
                "TEAMS record 1 PCT: 0.6666666666666666 -> 0.5 (recalculated)",
                "PLAYER PAID: 1 change",
                "PLAYER D.O.B: 1 change",
                "PLAYER OWES (recalculated): 1 change",
                "TEAMS LOST: 1 change",
                "TEAMS GAMES (recalculated): 1 change",
                "TEAMS PCT (recalculated): 1 change",
                "6 changes in 2 records",
            }));
  EXPECT_TRUE(p.reindexed.empty()) << "no field of an index key changes";
  EXPECT_EQ(db::preview_lines(plan({{state::PLAYER, 2, kPlayerPaid, "45"}})),
            std::vector<std::string>{"nothing to change"});
}

TEST_F(Plans, AppliedPlanChangesExactlyItsCellsAndIsLogged) {
  // The snapshot must cover the data files alone: applying a plan adds a log and a backup, yet the
  // comparison further down expects the rest to be equal.
  const auto before = testing_support::data_snapshot(dir.path());
  // The note looks like a spreadsheet formula and must be stored as the plain text it is.
  const std::vector<EditRequest> edits{
      {state::PLAYER, 1, kPlayerPaid, "45"},
      {state::PLAYER, 2, field(state::PLAYER, "NOTE"), "=SUM(A1)"}};
  const db::Applied applied = db::apply_plan(plan(edits), "test");
  ASSERT_TRUE(applied.applied) << applied.problem;
  EXPECT_TRUE(applied.backup.starts_with("BACKUP/")) << applied.backup;

  auto after = testing_support::data_snapshot(dir.path());
  // Only the three fields of the two records are new; every other byte stays.
  const std::string old_records = before.at("PLAYER.DBR");
  std::string expected = old_records;
  // Copies a field's new bytes into the old file image. Record 0 fills the first record length, so
  // a field of record 1 starts at one record length plus its offset. The bytes come from the
  // changed file itself, so the values need their own checks, made before the first call.
  const auto put = [&](int record, int f, const std::string& bytes) {
    const state::FieldSpec spec = db::make_spec(state::PLAYER, 0).fields[f];
    expected.replace(
        static_cast<std::size_t>(record * db::record_length(state::PLAYER) + spec.offset),
        bytes.size(), bytes);
  };
  const testing_support::FieldReader adams = read_record(dir.path(), state::PLAYER, 2);
  const testing_support::FieldReader baker = read_record(dir.path(), state::PLAYER, 3);
  EXPECT_EQ(adams.number(kPlayerPaid), 45.0);
  EXPECT_EQ(adams.number(kPlayerOwes), -15.0);
  EXPECT_EQ(baker.text(field(state::PLAYER, "NOTE")), "=SUM(A1)");
  put(1, kPlayerPaid, adams.raw(kPlayerPaid));
  put(1, kPlayerOwes, adams.raw(kPlayerOwes));
  put(2, field(state::PLAYER, "NOTE"), baker.raw(field(state::PLAYER, "NOTE")));
  EXPECT_EQ(after.at("PLAYER.DBR"), expected);
  // PLAYER.DBR has been compared byte by byte, so it is dropped from both sides. What remains,
  // indexes included, must be untouched, since neither PAID nor NOTE is part of a key.
  after.erase("PLAYER.DBR");
  auto unchanged = before;
  unchanged.erase("PLAYER.DBR");
  EXPECT_EQ(after, unchanged);
  EXPECT_TRUE(findings(dir.path()).empty());

  const std::string text = log();
  // One file only, because the plan writes nothing but PLAYER.DBR.
  EXPECT_NE(text.find("| import-test | backup " + applied.backup + " of 1 file"), std::string::npos)
      << text;
  EXPECT_NE(
      text.find("| import-test | PLAYER | record 1 | PAID: \"$  0.00\" -> \"$ 45.00\"; OWES: "),
      std::string::npos)
      << text;
  // Three changes from two edits: the recalculated OWES counts too.
  EXPECT_NE(text.find("| import-test | plan applied: 3 changes in 2 records"), std::string::npos);
  EXPECT_FALSE(db::plan_interrupted(dir.path()));
  db::BackupInfo info;
  // check_backup wants the name without its folder, so the 7 characters of BACKUP/ are cut off. An
  // empty answer means no problem.
  EXPECT_EQ(db::check_backup(dir.path(), applied.backup.substr(7), info), "");

  // The same edits again find nothing to change.
  EXPECT_TRUE(plan(edits).empty());
}

TEST_F(Plans, ALogThatCannotBeWrittenIsSaidWithThePlanApplied) {
  // A directory under the log's name makes opening the log for writing fail, whatever rights the
  // test runs with.
  std::filesystem::create_directory(dir.file(std::string(db::kLogName)));
  const db::Applied applied = db::apply_plan(plan({{state::PLAYER, 1, kPlayerPaid, "45"}}), "test");
  // The data change stands when only the log fails, so the failure is told in warning and applied
  // stays true.
  EXPECT_TRUE(applied.applied) << applied.problem;
  EXPECT_TRUE(applied.warning.starts_with("KESTREL.LOG could not be written")) << applied.warning;
  EXPECT_EQ(read_record(dir.path(), state::PLAYER, 2).number(kPlayerPaid), 45.0);
}

TEST_F(Plans, KeyFieldChangeRebuildsTheIndexAsAReindexWould) {
  // NAME is part of the PLAYER key, so this one edit also has to rebuild the index.
  const db::Plan p = plan({{state::PLAYER, 2, kPlayerName, "BAKER, ANNE"}});
  EXPECT_EQ(p.reindexed, std::vector<int>{state::PLAYER});
  EXPECT_EQ(db::preview_lines(p).at(2), "PLAYER: index rebuilt (a field of its key changes)");
  ASSERT_TRUE(db::apply_plan(p, "test").applied);
  EXPECT_TRUE(findings(dir.path()).empty());
  const auto entries = testing_support::read_index(dir.path(), state::PLAYER, 2);
  // Two entries for three players: the deleted one is left out of the index. Entry 0 points to
  // record 2, which is ADAMS counted from the head of the file.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].record, 2);
  EXPECT_EQ(entries[1].key.substr(0, 13), "A:BAKER, ANNE");
  EXPECT_NE(log().find("| import-test | reindexed PLAYER: 2 live records, 1 deleted records"),
            std::string::npos);
}

TEST_F(Plans, RecordChangedSinceThePlanWasMadeRefusesIt) {
  const db::Plan p = plan({{state::PLAYER, 1, kPlayerPaid, "45"}});
  // Changes the record behind the plan's back. PAID 10 and OWES 20 still add up to the dues of 30,
  // so the refusal comes from the difference to the planned record and not from inconsistent data.
  data.records(state::PLAYER)[0].set("PAID", 10.0).set("OWES", 20.0);
  data.write();
  const auto before = testing_support::data_snapshot(dir.path());
  const db::Applied applied = db::apply_plan(p, "test");
  EXPECT_FALSE(applied.applied);
  EXPECT_EQ(applied.problem, "PLAYER record 1 changed since the plan was made; nothing changed");
  // The comparison with the current record must come before the first write, or the snapshots
  // would differ.
  EXPECT_EQ(testing_support::data_snapshot(dir.path()), before);
}

TEST_F(Plans, InterruptedRestoreComesFirst) {
  std::filesystem::create_directory(dir.file("BACKUP"));
  // An empty journal is enough: its presence alone marks a restore as unfinished, and a plan must
  // not write over files in that state.
  testing_support::write_file(dir.file("BACKUP/RESTORE.JNL"), "");
  const db::Applied applied = db::apply_plan(plan({{state::PLAYER, 1, kPlayerPaid, "45"}}), "test");
  EXPECT_FALSE(applied.applied);
  EXPECT_NE(applied.problem.find("a restore was cut short"), std::string::npos) << applied.problem;
}

TEST_F(Plans, PlanCutShortIsFinishedByTheNextRun) {
  // One edit changes a plain field and the other a key field, so finishing has to write both
  // records and also bring the index up to date.
  const db::Plan p = plan(
      {{state::PLAYER, 1, kPlayerPaid, "45"}, {state::PLAYER, 2, kPlayerName, "BAKER, ANNE"}});
  testing_support::leave_plan_cut_short(p);
  ASSERT_TRUE(db::plan_interrupted(dir.path()));
  const db::PlanRecovery recovery = db::finish_interrupted_plan(dir.path());
  EXPECT_EQ(recovery.kind, db::PlanRecovery::Kind::Finished) << recovery.problem;
  EXPECT_EQ(db::plan_recovery_text(recovery),
            "the plan import-test that was cut short was finished");
  EXPECT_FALSE(db::plan_interrupted(dir.path()));
  EXPECT_EQ(read_record(dir.path(), state::PLAYER, 2).number(kPlayerPaid), 45.0);
  EXPECT_EQ(read_record(dir.path(), state::PLAYER, 3).text(kPlayerName), "BAKER, ANNE");
  EXPECT_TRUE(findings(dir.path()).empty()) << findings(dir.path()).front().problem;
  EXPECT_NE(log().find("| import-test | plan cut short: finished"), std::string::npos) << log();
  // Asking again for a finished edit yields an empty plan, which shows the value was really
  // written.
  EXPECT_TRUE(plan({{state::PLAYER, 1, kPlayerPaid, "45"}}).empty());
}

TEST_F(Plans, PlanThatCannotBeFinishedIsUndoneFromItsBackup) {
  const auto before = testing_support::data_snapshot(dir.path());
  // Both edits are needed: the cut below keeps record 1 and removes record 2, so only the second
  // one no longer fits.
  testing_support::leave_plan_cut_short(
      plan({{state::PLAYER, 1, kPlayerPaid, "45"}, {state::PLAYER, 2, kPlayerPaid, "5"}}));
  // Cut below the plan's last record: the plan no longer fits the file.
  const std::string records = dir.file("PLAYER.DBR");
  // Two record lengths keep records 0 and 1 and drop everything from record 2 on.
  testing_support::write_file(
      records,
      read_file(records).substr(0, 2 * static_cast<std::size_t>(db::record_length(state::PLAYER))));
  const db::PlanRecovery recovery = db::finish_interrupted_plan(dir.path());
  EXPECT_EQ(recovery.kind, db::PlanRecovery::Kind::RolledBack);
  // The problem tells why finishing failed, even though the undo itself succeeded.
  EXPECT_EQ(recovery.problem, "PLAYER.DBR is shorter than the plan's record 2");
  // Equality with the state before the plan also proves that the cut-off records came back from
  // the backup.
  EXPECT_EQ(testing_support::data_snapshot(dir.path()), before);
  EXPECT_FALSE(db::plan_interrupted(dir.path()));
}

TEST_F(Plans, DamagedJournalStaysAndKeepsPlansOut) {
  std::filesystem::create_directory(dir.file("BACKUP"));
  // Starts like a journal but breaks off, so there is nothing to finish from and no backup to go
  // back to.
  testing_support::write_file(dir.file("BACKUP/PLAN.JNL"), "KESTREL PLAN 1\njob x\n");
  const db::PlanRecovery recovery = db::finish_interrupted_plan(dir.path());
  EXPECT_EQ(recovery.kind, db::PlanRecovery::Kind::Failed);
  EXPECT_TRUE(recovery.problem.ends_with("PLAN.JNL is damaged")) << recovery.problem;
  // The journal must stay in place: it is what keeps later plans from writing over a folder in an
  // unknown state.
  EXPECT_TRUE(db::plan_interrupted(dir.path()));
  const auto before = testing_support::data_snapshot(dir.path());
  const db::Applied applied = db::apply_plan(plan({{state::PLAYER, 1, kPlayerPaid, "45"}}), "test");
  EXPECT_FALSE(applied.applied);
  EXPECT_NE(applied.problem.find("could not be finished or undone"), std::string::npos)
      << applied.problem;
  EXPECT_EQ(testing_support::data_snapshot(dir.path()), before);
}

TEST_F(Plans, RecordValuesAreAsTheExportWritesThem) {
  // Values come in the form previews use, not as stored: the date gains its century and the dues
  // lose their mask.
  const db::RecordValues adams = db::record_values(dir.path(), state::PLAYER, 1);
  ASSERT_TRUE(adams.live);
  EXPECT_EQ(adams.values.at(kPlayerName), "ADAMS, TOM");
  EXPECT_EQ(adams.values.at(kPlayerDob), "03/15/1985");
  EXPECT_EQ(adams.values.at(kPlayerDues), "30");
  EXPECT_EQ(db::record_values(dir.path(), state::PLAYER, 3).problem, "deleted");
  EXPECT_EQ(db::first_key_field(state::PLAYER), kPlayerName);
  EXPECT_EQ(db::first_key_field(state::TEAMS), field(state::TEAMS, "IDNO"));
  EXPECT_TRUE(db::is_derived_field(state::TEAMS, field(state::TEAMS, "PCT")));
  // Counts as derived although no other field yields it: the program itself writes it when the
  // charter is saved.
  EXPECT_TRUE(db::is_derived_field(state::CHARTER, kCharterLastEdit));
  EXPECT_FALSE(db::is_derived_field(state::PLAYER, kPlayerPaid));
  // Fields 13 and 15 share the label PH. The first keeps it bare and the third gets its place in
  // brackets, so a message can name one field without doubt.
  const db::Plan phones = plan(
      {{state::TEAMS, 1, 13, "555-1111"}, {state::TEAMS, 1, 15, "555-3333"}});
  ASSERT_EQ(phones.changes.size(), 2u);
  EXPECT_EQ(phones.changes[0].label, "PH");
  EXPECT_EQ(phones.changes[1].label, "PH (3)");
}

}  // namespace
