// The folder check's record part: what the live records hold that no program should
// have written, the players' league ages, and the leagues and teams they name.
#include <cmath>
#include <set>
#include <string>

#include "base/dates.h"
#include "db/change_log.h"
#include "db/integrity_view.h"
#include "db/records.h"
#include "db/specs.h"

namespace db::integrity {
namespace {

constexpr int kLeagueGroup = 0;
constexpr int kLeagueName = 1;
constexpr int kTeamName = 1;

int byte_at(std::string_view bytes, std::size_t i) {
  return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
}

bool no_date(std::string_view stored) {
  return byte_at(stored, 0) == 0 && byte_at(stored, 1) == 0 && byte_at(stored, 2) == 0;
}

// A stored date (year within the century, month, day) that names a day of the calendar.
bool calendar_date(std::string_view stored) {
  const base::Date date{byte_at(stored, 1), byte_at(stored, 2), byte_at(stored, 0)};
  return date.year <= 99 && base::is_calendar_day(date);
}

// The first byte of a text that the screen shows as the glyph of a control code (NUL
// shows as a blank), or -1.
int control_code_at(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    if ((c >= 1 && c < 0x20) || c == 0x7F) return static_cast<int>(i);
  }
  return -1;
}

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string hex(int c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[(c >> 4) & 0xF] + kDigits[c & 0xF];
}

// One live record, field by field; a record is numbered as the screens show it.
class RecordCheck {
 public:
  RecordCheck(const FileFacts& file, int record, Findings& out)
      : file_(file), record_(record), out_(out) {
    unpack_record(file.spec, file.record(record), image_);
  }

  const state::RecordImage& image() const { return image_; }

  void check_fields() {
    for (int f = 0; f <= file_.spec.last_field; ++f) {
      const state::FieldSpec& field = file_.spec.fields[static_cast<std::size_t>(f)];
      const state::FieldValue& value = image_[static_cast<std::size_t>(f)];
      switch (field.type) {
        case state::kTypeDate:
          if (!no_date(value.raw) && !calendar_date(value.raw)) {
            add("bad-date", f, "the date is no calendar date", Remedy::EditRecord);
          }
          break;
        case state::kTypeStamp:
          if (!no_date(value.raw) && !calendar_date(value.raw)) {
            add("edit-stamp", f, "the edit stamp is no calendar date", Remedy::Reindex);
          }
          break;
        case state::kTypeMoney:
        case state::kTypeDecimal:
        case state::kTypeComputed:
          if (!std::isfinite(value.real))
            add("bad-number", f, "the number is not finite", Remedy::EditRecord);
          break;
        case state::kTypeText:
        case state::kTypeName:
          if (int at = control_code_at(value.raw); at >= 0) {
            add("control-character", f,
                "the text holds the control code " +
                    hex(static_cast<unsigned char>(value.raw[at])) + " at character " +
                    std::to_string(at + 1),
                Remedy::EditRecord);
          }
          break;
        default: break;
      }
    }
  }

  // A finding about field f of this record, its value as the form shows it.
  void add(std::string kind, int f, std::string problem, Remedy remedy) {
    const state::FieldSpec& field = file_.spec.fields[static_cast<std::size_t>(f)];
    out_.add({std::move(kind), record_file(file_.file),
              file_.file == state::CHARTER ? 0 : record_ - 1, label_of(field),
              shown_value(field, image_[static_cast<std::size_t>(f)].raw), std::move(problem),
              remedy});
  }

  bool date_ok(int f) const {
    const std::string& raw = image_[static_cast<std::size_t>(f)].raw;
    return !no_date(raw) && calendar_date(raw);
  }

 private:
  const FileFacts& file_;
  int record_;
  Findings& out_;
  state::RecordImage image_{};
};

// The texts of a field over the live records of a file.
void collect(const FileFacts& file, int field, std::set<std::string>& names) {
  const state::FieldSpec& spec = file.spec.fields[static_cast<std::size_t>(field)];
  for (int r = 2; r < file.nx; ++r) {
    if (file.deleted(r)) continue;
    const std::string bytes = file.record(r);
    names.insert(trimmed(bytes.substr(static_cast<std::size_t>(spec.offset),
                                      static_cast<std::size_t>(spec.length))));
  }
}

class PlayerCheck {
 public:
  PlayerCheck(const FolderFacts& facts, const CheckRules& rules) : rules_(rules) {
    collect(facts.files[state::LEAGUE], kLeagueName, leagues_);
    collect(facts.files[state::LEAGUE], kLeagueGroup, leagues_);
    collect(facts.files[state::TEAMS], kTeamName, teams_);
    const FieldRow& cutoff = file_table(state::CHARTER).fields[field::kCharterAgeCutoff];
    cutoff_ = facts.charter.substr(static_cast<std::size_t>(cutoff.offset),
                                   static_cast<std::size_t>(cutoff.length));
  }

  void check(RecordCheck& player) const {
    const state::RecordImage& image = player.image();
    const std::string league = trimmed(image[field::kPlayerLeague].raw);
    if (!league.empty() && !leagues_.contains(league)) {
      player.add("unknown-league", field::kPlayerLeague, "no LEAGUE record has this league",
                 Remedy::EditRecord);
    }
    const std::string team = trimmed(image[field::kPlayerTeam].raw);
    if (!team.empty() && !teams_.contains(team)) {
      player.add("unknown-team", field::kPlayerTeam, "no TEAMS record has this team",
                 Remedy::EditRecord);
    }
    check_age(player);
  }

 private:
  // Only a cut-off and a birth date that are dates give an age to compare with.
  void check_age(RecordCheck& player) const {
    if (!rules_.league_age || no_date(cutoff_) || !calendar_date(cutoff_)) return;
    if (!player.date_ok(field::kPlayerDob)) return;
    const AgeVerdict verdict = rules_.league_age(player.image(), cutoff_);
    if (verdict.born_after_cutoff) {
      player.add("born-after-cutoff", field::kPlayerDob,
                 "the birth date lies after the charter's age cut-off date", Remedy::EditRecord);
    } else if (verdict.league_age &&
               *verdict.league_age != player.image()[field::kPlayerLgAge].raw) {
      player.add("league-age", field::kPlayerLgAge,
                 "the birth date and the cut-off date give the league age " + *verdict.league_age,
                 Remedy::RecalcAges);
    }
  }

  const CheckRules& rules_;
  std::set<std::string> leagues_;
  std::set<std::string> teams_;
  std::string cutoff_;
};

}  // namespace

// Deleted records are not shown anywhere, so their contents are not judged.
void check_records(const FolderFacts& facts, const CheckRules& rules, Findings& out) {
  RecordCheck charter(facts.files[state::CHARTER], 1, out);
  charter.check_fields();
  const PlayerCheck players(facts, rules);
  for (int f = state::LEAGUE; f < state::kFileCount; ++f) {
    const FileFacts& file = facts.files[static_cast<std::size_t>(f)];
    for (int r = 2; r < file.nx; ++r) {
      if (file.deleted(r)) continue;
      RecordCheck record(file, r, out);
      record.check_fields();
      if (f == state::PLAYER) players.check(record);
    }
  }
}

}  // namespace db::integrity
