// The condition window of the tag browser and the test of the listed records.

#include "globaledit/condition_prompt.h"

#include <cmath>
#include <string>
#include <string_view>

#include "console/cursor.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "db/computefields.h"
#include "db/records.h"
#include "globaledit/field_list_window.h"
#include "globaledit/tag_condition.h"
#include "toolkit/beep.h"
#include "toolkit/lineedit.h"
#include "toolkit/msgbox.h"
#include "toolkit/number_text.h"
#include "toolkit/savedscreen.h"
#include "toolkit/strip.h"

namespace globaledit {
namespace {

namespace keys = console::keys;

// The window's interior, and where its lines start.
constexpr int kTop = 9;
// The interior is rows 9 to 14 and columns 6 to 75, 70 columns wide. The value line is row 13, and
// the hint goes below the interior, on row 15.
constexpr int kBottom = 14;
constexpr int kLeft = 6;
constexpr int kRight = 75;
constexpr int kTextCol = kLeft + 2;
constexpr int kFieldRow = kTop + 1;
constexpr int kLabelRow = kTop + 2;
constexpr int kComparisonRow = kTop + 3;
constexpr int kValueRow = kTop + 4;

constexpr std::string_view kFieldPrompt = "Which FIELD to TEST ";
// Its 43 characters from column 8 put the answer at column 51; a longer prompt pushes the answer
// towards the right edge at 75.
constexpr std::string_view kComparisonPrompt = "Compare ( =  <>  <  >  <=  >=  CONTAINS ): ";
constexpr std::string_view kValuePrompt = "VALUE: ";
constexpr std::string_view kHint = " F2: the list of the fields   Esc: back to the tags ";
constexpr std::string_view kBadComparison = " TYPE =, <>, <, >, <=, >= OR CONTAINS ";
constexpr std::string_view kContainsForTexts = " CONTAINS IS FOR TEXT FIELDS ONLY ";
constexpr int kComparisonWidth = 8;  // "CONTAINS"

const state::FileSpec& spec_of(const state::SharedState& st) {
  return st.specs[static_cast<std::size_t>(st.file)];
}

// edit gives FieldList only when called with field_list true; ask_comparison and ask_value pass
// false, so they test for Esc alone.
enum class Ending { Enter, Esc, FieldList };

// One answer typed after its prompt, as the job prompts take it: stripped, Enter to give
// it, Esc to give up; F2 ends it too where the list of the fields may be asked for.
Ending edit(state::SharedState& st, std::string_view prompt, std::string_view initial, int row,
            bool field_list, std::string& answer) {
  console::SCRWRITE(prompt, row, kTextCol, st.attr.normal);
  const int col = kTextCol + static_cast<int>(prompt.size());
  // After any other ending key the edit starts again from `initial`, not from the text just typed.
  for (;;) {
    toolkit::LineEditResult edited = toolkit::LINEEDIT(st, initial, row, col, st.attr.reverse,
                                                       st.attr.cursor);
    answer = std::move(edited.text);
    toolkit::STRIP(answer);
    if (edited.key.size() == 1 && edited.key[0] == keys::kEnter) return Ending::Enter;
    if (edited.key.size() == 1 && edited.key[0] == keys::kEsc) return Ending::Esc;
    // F2 comes as two bytes, a zero and the key's code. The cast keeps a code above 127 from
    // turning negative where char is signed.
    if (field_list && edited.key.size() == 2 && edited.key[0] == '\0' &&
        static_cast<unsigned char>(edited.key[1]) == keys::kF2) {
      return Ending::FieldList;
    }
    toolkit::BEEP();
  }
}

void refuse(const state::SharedState& st, std::string_view message) {
  toolkit::MSGBOX(message, st.monochrome, st.mouse);
}

// The field by its number; nothing when given up.
std::optional<int> ask_field(state::SharedState& st) {
  const int last = spec_of(st).last_field;
  for (;;) {
    std::string answer;
    const Ending ending = edit(st, kFieldPrompt, "  ", kFieldRow, true, answer);
    // An empty answer gives up as Esc does, so it is not read as a number. After F2 the loop asks
    // afresh.
    if (ending == Ending::Esc || (ending == Ending::Enter && answer.empty())) return std::nullopt;
    if (ending == Ending::FieldList) {
      show_field_list(st);
      continue;
    }
    const double number = std::nearbyint(toolkit::read_number(answer));
    // The range is tested on the double, before the cast, since casting a number too large for int
    // is undefined. 70.4 rounds to 70 and passes for PLAYER; 71 is refused.
    if (number >= 0 && number <= last) return static_cast<int>(number);
    refuse(st, "CAN ONLY TEST 0 TO" + toolkit::number_text(last));
  }
}

std::optional<Comparison> ask_comparison(state::SharedState& st, const state::FieldSpec& field) {
  // The line starts as "=" and seven blanks, so Enter at once answers "=".
  const std::string initial = "=" + std::string(kComparisonWidth - 1, ' ');
  for (;;) {
    std::string answer;
    if (edit(st, kComparisonPrompt, initial, kComparisonRow, false, answer) == Ending::Esc)
      return std::nullopt;
    const std::optional<Comparison> comparison = read_comparison(answer);
    if (!comparison) {
      refuse(st, kBadComparison);
    } else if (!comparison_fits(*comparison, field.type)) {
      refuse(st, kContainsForTexts);
    } else {
      return comparison;
    }
  }
}

// The value, checked as the global edit checks a new value.
std::optional<TypedValue> ask_value(state::SharedState& st, const state::FieldSpec& field) {
  // At least one blank: a width of 0 would give an empty line, and a negative one would become a
  // huge size in the cast.
  const std::string initial(static_cast<std::size_t>(std::max(field.width, 1)), ' ');
  for (;;) {
    TypedValue value;
    if (edit(st, kValuePrompt, initial, kValueRow, false, value.text) == Ending::Esc)
      return std::nullopt;
    // An empty refusal means the value is accepted. An empty answer is judged here too; unlike in
    // ask_field, it does not give up by itself.
    const std::string_view refusal = read_typed_value(field, value);
    if (refusal.empty()) return value;
    refuse(st, refusal);
  }
}

void open_condition_window(const state::SharedState& st) {
  console::OPENWINDOW({.top = kTop,
                       .left = kLeft,
                       .bottom = kBottom,
                       .right = kRight,
                       .style = console::kFrameDouble,
                       .fg = st.fg,
                       .bg = st.bg,
                       .title = " TAG BY CONDITION "});
  const int width = kRight - kLeft + 1;
  // Centred by hand: the hint has 52 characters, (70 - 52) / 2 = 9, so it starts at column 15.
  console::SCRWRITE(kHint, kBottom + 1, kLeft + (width - static_cast<int>(kHint.size())) / 2,
                    st.attr.reverse);
}

// Each answer sets up the next question: the field's type limits the comparisons and its width
// sizes the value line. Giving up at any question drops the whole condition.
std::optional<Condition> ask_condition(state::SharedState& st) {
  open_condition_window(st);
  Condition condition;
  const std::optional<int> field = ask_field(st);
  if (!field) return std::nullopt;
  condition.field = *field;
  const state::FieldSpec& spec = spec_of(st).fields[static_cast<std::size_t>(*field)];
  console::SCRWRITE("the `" + spec.label + "' Field", kLabelRow, kTextCol, st.attr.normal);
  const std::optional<Comparison> comparison = ask_comparison(st, spec);
  if (!comparison) return std::nullopt;
  condition.comparison = *comparison;
  std::optional<TypedValue> value = ask_value(st, spec);
  if (!value) return std::nullopt;
  condition.value = std::move(*value);
  return condition;
}

// Record r read as the record form shows it: computed fields worked out.
bool record_meets(state::SharedState& st, int record, const Condition& condition) {
  // A record not in use counts as not met and is not read.
  if (!db::record_in_use(st, st.file, record)) return false;
  db::GETREC(st, st.channel, st.file, record);
  // This has to stand between GETREC and meets: a condition on GAMES in TEAMS tests the value
  // worked out from the record just read.
  if (spec_of(st).rule_count > 0) db::COMPUTEFIELDS(st, st.file);
  const auto field = static_cast<std::size_t>(condition.field);
  return meets(spec_of(st).fields[field], st.image[static_cast<std::size_t>(st.file)][field],
               condition);
}

}  // namespace

// Nothing means the condition was given up, which differs from a list of all false. Otherwise
// result k belongs to records[k], so the order and length match. Testing reads each record in use
// through st, so the current file's image does not keep what it held before.
std::optional<std::vector<bool>> tag_by_condition(state::SharedState& st,
                                                  const std::vector<int>& records) {
  std::optional<Condition> condition;
  {
    // The inner block ends the life of `saved` before the first record is tested, whether or not a
    // condition was given.
    const toolkit::SavedScreen saved;
    condition = ask_condition(st);
    console::SETCURSOR(std::nullopt, std::nullopt, 0);
  }
  if (!condition) return std::nullopt;
  std::vector<bool> met;
  met.reserve(records.size());
  for (const int record : records) met.push_back(record_meets(st, record, *condition));
  return met;
}

}  // namespace globaledit
