// The registration fee schedule job.

#include "batch/fee_schedule.h"

#include <array>
#include <string>
#include <string_view>

#include "base/control.h"
#include "base/run_errors.h"
#include "batch/job_screen.h"
#include "console/cursor.h"
#include "db/computefields.h"
#include "db/index.h"
#include "db/journal.h"
#include "db/records.h"
#include "db/specs.h"
#include "toolkit/number_text.h"
#include "toolkit/numform.h"
#include "toolkit/prompts.h"

namespace batch {
namespace {

constexpr int kGroupCount = 3;
// The fee a record starts with; still this value after the search means no group matched.
constexpr double kNoGroup = -10.0;
// The fee as the confirmation screen shows it; a fee it cannot show is refused.
constexpr std::string_view kFeePicture = "$####.##";

// One age group of the schedule; a group left at its defaults covers age 0 only.
struct AgeGroup {
  int start = 0;
  int end = 0;
  double fee = 0.0;
};

using Schedule = std::array<AgeGroup, kGroupCount>;

// Edits a field prefilled with `initial` at the cursor and returns the typed text.
std::string ask(state::SharedState& st, std::string_view initial) {
  st.initial = std::string(initial);
  toolkit::ASKLINE_NOPROMPT(st);
  return st.result;
}

// The typed fee; one that the fee picture cannot hold is the overflow run-time error,
// as an age outside the whole numbers is.
double read_fee(std::string_view text) {
  const double fee = toolkit::read_number(text);
  if (toolkit::NUMFORM(kFeePicture, fee).starts_with('%'))
    throw base::RuntimeError{base::kErrOverflow};
  return fee;
}

// Rows 11 to 13, one group each: starting age, ending age and fee.
Schedule enter_schedule(state::SharedState& st) {
  Schedule schedule{};
  for (int g = 1; g <= kGroupCount; ++g) {
    AgeGroup& group = schedule[static_cast<std::size_t>(g - 1)];
    const int row = 10 + g;
    console::SETCURSOR(row, 1);
    console::PRINTTEXT("GROUP" + toolkit::printed_number(g) + "  ENTER STARTING AGE: ");
    group.start = toolkit::read_whole_number(ask(st, "00"));
    console::SETCURSOR(row, 35);
    console::PRINTTEXT("ENDING AGE: ");
    group.end = toolkit::read_whole_number(ask(st, "00"));
    console::SETCURSOR(row, 52);
    console::PRINTTEXT("NEW FEE: ");
    group.fee = read_fee(ask(st, "  0.00"));
    console::PRINTTEXT("", true);
  }
  return schedule;
}

// The schedule as entered, for the user to confirm or leave with Esc.
void confirm_schedule(state::SharedState& st, const Schedule& schedule) {
  clear_work_area(st);
  console::PRINTTEXT("***** NEW REGISTRATION FEE SCHEDULE ******", true);
  console::PRINTTEXT("", true);
  for (int g = 1; g <= kGroupCount; ++g) {
    const AgeGroup& group = schedule[static_cast<std::size_t>(g - 1)];
    console::PRINTTEXT("AGE GROUP" + toolkit::printed_number(g) + "  STARTING AGE: ");
    console::PRINTTAB(30);
    console::PRINTTEXT(toolkit::printed_number(group.start));
    console::PRINTTAB(35);
    console::PRINTTEXT(" ENDING AGE: ");
    console::PRINTTAB(49);
    console::PRINTTEXT(toolkit::printed_number(group.end));
    console::PRINTTAB(53);
    console::PRINTTEXT("  NEW FEE: ");
    console::PRINTTEXT(toolkit::NUMFORM(kFeePicture, group.fee), true);
  }
  console::PRINTTEXT("", true);
  toolkit::ANYKEY(st);
}

// The fee of the first group that holds the age, or the no-group marker.
double fee_for_age(const Schedule& schedule, int age) {
  for (const AgeGroup& group : schedule) {
    if (group.start <= age && age <= group.end) return group.fee;
  }
  return kNoGroup;
}

}  // namespace

// Every live player in a group gets the group's fee as DUES and a new OWES; PAID stays.
// A fee of exactly the marker value cannot be told from no group and changes nothing.
static void change_fees_in(state::SharedState& st) {
  st.file = state::PLAYER;
  db::SELECTFILE(st);
  clear_work_area(st);
  console::PRINTTEXT("      You may enter up to 3 different Registration fees", true);
  console::PRINTTEXT(" based on 3 different age groups.  Each PLAYER'S Fees due", true);
  console::PRINTTEXT(" amount will be changed according to his/her age.", true);
  console::PRINTTEXT("", true);
  console::PRINTTEXT(" The amount PAID will not be changed!", true);
  const Schedule schedule = enter_schedule(st);
  confirm_schedule(st, schedule);

  clear_work_area(st);
  console::PRINTTEXT("Processing " + st.file_name + " REGISTRATION FEES");
  int changed = 0;
  int unchanged = 0;
  int shown = 0;
  state::RecordImage& record = st.image[state::PLAYER];
  for (int r = 2; r <= st.cur_nx - 1; ++r) {
    toolkit::CHECKSTOP(st);
    db::GETREC(st, st.channel, state::PLAYER, r);
    if (db::is_deleted(record[db::field::kPlayerName].raw)) continue;
    const double fee = fee_for_age(schedule,
                                   toolkit::read_whole_number(record[db::field::kPlayerLgAge].raw));
    if (fee == kNoGroup) {
      ++unchanged;
      continue;
    }
    record[db::field::kPlayerDues].real = fee;
    ++changed;
    db::COMPUTEFIELDS(st, state::PLAYER);
    db::PUTREC(st, st.channel, state::PLAYER, r);
    show_over(st,
              " RECORD " + toolkit::number_text(r) + " = " + record[db::field::kPlayerName].raw +
                  "   AGE: " + record[db::field::kPlayerLgAge].raw +
                  "  FEE:" + toolkit::real_text(fee),
              7, 1, shown);
  }
  db::journal_finished(st);

  console::SETCURSOR(10, 5);
  console::PRINTTEXT("", true);
  console::PRINTTEXT(" CHANGED" + toolkit::printed_number(changed) + " RECORDS - NO CHANGE ON" +
                         toolkit::printed_number(unchanged) + " RECORDS",
                     true);
  toolkit::ANYKEY(st);
}

void change_fees(state::SharedState& st) {
  db::JobScope journal(st, "change-fees", {{state::PLAYER, db::kRecordFile}});
  journal.run([&] { change_fees_in(st); });
}

}  // namespace batch
