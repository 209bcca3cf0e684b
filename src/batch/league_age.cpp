// The league age recalculation job and the age rule it applies to each player.

#include "batch/league_age.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/control.h"
#include "batch/job_screen.h"
#include "console/cursor.h"
#include "console/screen.h"
#include "db/index.h"
#include "db/journal.h"
#include "db/records.h"
#include "db/reindex.h"
#include "db/specs.h"
#include "toolkit/datestr.h"
#include "toolkit/msgbox.h"
#include "toolkit/number_text.h"
#include "toolkit/prompts.h"

namespace batch {
namespace {

constexpr std::string_view kNoDate = "MO/DY/YR";
constexpr int kStoredDateLength = 3;

struct DateParts {
  int month = 0;
  int day = 0;
  int year = 0;
};

// A two-character part of a date text as a number.
int date_part(std::string_view text, std::size_t at) {
  return toolkit::read_whole_number(text.substr(at, 2));
}

// Month, day and year of an MM/DD/YY text.
DateParts split_date(std::string_view text) {
  return {date_part(text, 0), date_part(text, 3), date_part(text, 6)};
}

// Days in a month of a year of the century; a year divisible by four is a leap year (the
// century year 00 taken as 2000).
int days_in_month(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0) return 29;
  return kDays[month - 1];
}

// A cut-off date that is missing, holds no date, or holds bytes that are no calendar date
// (a blank-filled charter reads as month 32, a year byte past 99, a 30th of February)
// cannot give any league age.
bool cutoff_missing(const state::SharedState& st) {
  if (st.age_cutoff.size() < kStoredDateLength) return true;
  const int year = static_cast<unsigned char>(st.age_cutoff[0]);
  const int month = static_cast<unsigned char>(st.age_cutoff[1]);
  const int day = static_cast<unsigned char>(st.age_cutoff[2]);
  if (year > 99 || month < 1 || month > 12) return true;
  return day < 1 || day > days_in_month(month, year);
}

// The text stored left-justified in the field, blank-padded or cut to its length.
std::string fit_field(std::string text, std::size_t length) {
  text.resize(length, ' ');
  return text;
}

}  // namespace

// Whole years from the birth date to the cut-off date; a birthday on the cut-off date
// counts as reached. Years are stored within their century and are taken in the same one;
// only a cut-off year below the birth year needs a choice: up to 50 years below, the birth
// lies after the cut-off; further below, the cut-off lies in the next century.
LeagueAge league_age_on(std::string_view birth_text, std::string_view cutoff_text) {
  if (birth_text == kNoDate) return {AgeOutcome::NoBirthDate, ""};
  const DateParts birth = split_date(birth_text);
  const DateParts cutoff = split_date(cutoff_text);

  int age = cutoff.year - birth.year;
  if (age < 0 && age >= -50) return {AgeOutcome::BornAfterCutoff, ""};
  if (age < -50) age += 100;
  if (cutoff.month < birth.month) --age;
  if (cutoff.month == birth.month && cutoff.day < birth.day) --age;
  if (age < 0) return {AgeOutcome::BornAfterCutoff, ""};

  std::string text = std::to_string(age);
  if (text.size() == 1) text = "0" + text;
  return {AgeOutcome::Set, text};
}

AgeOutcome apply_age_rule(state::SharedState& st) {
  state::RecordImage& record = st.image[state::PLAYER];
  const LeagueAge age = league_age_on(toolkit::DATESTR(record[db::field::kPlayerDob].raw),
                                      toolkit::DATESTR(st.age_cutoff));
  if (age.outcome != AgeOutcome::Set) return age.outcome;
  const int length = st.specs[state::PLAYER].fields[db::field::kPlayerLgAge].length;
  record[db::field::kPlayerLgAge].raw = fit_field(age.text, static_cast<std::size_t>(length));
  return AgeOutcome::Set;
}

// Only records whose league age changes are written; the new ages change the player
// index keys, so every file is reindexed at the end.
static void recalc_league_ages_in(state::SharedState& st) {
  clear_work_area(st);
  console::PRINTTEXT("", true);
  console::PRINTTEXT("  This function will RECALCULATE a player's LEAGUE AGE based", true);
  console::PRINTTEXT("  on the Cut-Off-Date stored in the CHARTER file.", true);
  toolkit::ANYKEY(st);

  if (cutoff_missing(st)) {
    toolkit::MSGBOX(" There is no Cut-Off-Date in the CHARTER file: nothing was changed ",
                    st.monochrome, st.mouse);
    throw base::BackToMenu{};
  }

  clear_work_area(st);
  st.file = state::PLAYER;
  db::SELECTFILE(st);
  console::PRINTTEXT("Processing " + st.file_name + " LEAGUE AGE RECALCULATION");

  int changed = 0;
  int born_after_cutoff = 0;
  state::RecordImage& record = st.image[state::PLAYER];
  for (int r = 2; r <= st.cur_nx - 1; ++r) {
    toolkit::CHECKSTOP(st);
    db::GETREC(st, st.channel, state::PLAYER, r);
    if (!db::is_deleted(record[db::field::kPlayerName].raw)) {
      const std::string old_age = record[db::field::kPlayerLgAge].raw;
      if (apply_age_rule(st) == AgeOutcome::BornAfterCutoff) {
        ++born_after_cutoff;
      } else if (record[db::field::kPlayerLgAge].raw != old_age) {
        ++changed;
        db::PUTREC(st, st.channel, state::PLAYER, r);
        console::SCRWRITE(record[db::field::kPlayerName].raw + " OLD AGE: " + old_age +
                              " NEW AGE: " + record[db::field::kPlayerLgAge].raw,
                          7, 8, st.attr.reverse);
      }
    }
    console::SCRWRITE(toolkit::number_text(r), 7, 1, st.attr.reverse);
  }

  console::SETCURSOR(10, 5);
  console::PRINTTEXT(" CHANGED" + toolkit::printed_number(changed) + " RECORDS ", true);
  if (born_after_cutoff > 0) {
    console::PRINTTEXT(" NOT CHANGED" + toolkit::printed_number(born_after_cutoff) +
                           " RECORDS: BORN AFTER THE CUT-OFF-DATE ",
                       true);
  }
  console::PRINTTEXT("", true);
  toolkit::ANYKEY(st);
  db::REINDEX(st);
}

void recalc_league_ages(state::SharedState& st) {
  std::vector<db::JobFile> files = db::reindex_files();
  files.push_back({state::PLAYER, db::kRecordFile});
  db::JobScope journal(st, "league-ages", files);
  journal.run([&] { recalc_league_ages_in(st); });
}

}  // namespace batch
