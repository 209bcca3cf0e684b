// The global edit: warning, sort order, tagging, field and new value, then the pass
// over the tagged records, each written as soon as it changes.

#include "globaledit/global_edit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/control.h"
#include "console/cursor.h"
#include "console/key_services.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "db/computefields.h"
#include "db/journal.h"
#include "db/plan_fields.h"
#include "db/records.h"
#include "db/reindex.h"
#include "globaledit/condition_prompt.h"
#include "globaledit/field_list_window.h"
#include "globaledit/prttest.h"
#include "globaledit/typed_value.h"
#include "selection/sort_selection.h"
#include "selection/tagwrec.h"
#include "toolkit/clrarea.h"
#include "toolkit/datestr.h"
#include "toolkit/msgbox.h"
#include "toolkit/number_text.h"
#include "toolkit/numform.h"
#include "toolkit/prompts.h"
#include "toolkit/showpage.h"

namespace globaledit {
namespace {

constexpr std::string_view kWarning[] = {
    "              W A R N I N G !!! ",
    "",
    "GLOBAL EDIT IS A POWERFUL FUNCTION, WHICH CAN AUTOMATICALLY",
    "CHANGE EVERY RECORD IN THE FILE",
    "",
    "YOU ARE ADVISED TO MAKE A   `B A C K U P'  OF YOUR FILES",
    "BEFORE PROCEEDING WITH THIS FUNCTION!",
    "",
    "",
    "AUTO CHANGE is FAST, but does NOT Display the data being changed",
    "PLEASE use AUTO CHANGE CAREFULLY!!!!",
    "",
    "STEP 1:  YOU WILL BE ALLOWED TO SORT THE FILE FIRST.",
    "STEP 2:  YOU WILL THEN SELECT ALL RECORDS TO BE CHANGED.",
    "STEP 3:  YOU WILL BE ASKED WHICH FIELD TO CHANGE IN ",
    "         EVERY SELECTED RECORD FROM STEP 2.",
    "STEP 4:  YOU CAN SELECT AUTOMATIC OR MANUAL GLOBAL CHANGES",
};

constexpr int kTaggedPerPage = 16;
// The field question's help line, and the key it names.
constexpr std::string_view kFieldListHint = "F2: the list of the fields and their numbers";
constexpr int kHintRow = 25;
const std::string kFieldListKey = std::string(1, '\0') + static_cast<char>(console::keys::kF2);

// The field chosen and the value it gets.
struct Change : TypedValue {
  int field = 0;
};

enum class Mode { Automatic, Manual };

const state::FileSpec& spec_of(const state::SharedState& st) {
  return st.specs[static_cast<std::size_t>(st.file)];
}

const state::FieldSpec& field_of(const state::SharedState& st, int field) {
  return spec_of(st).fields[static_cast<std::size_t>(field)];
}

state::FieldValue& value_of(state::SharedState& st, int field) {
  return st.image[static_cast<std::size_t>(st.file)][static_cast<std::size_t>(field)];
}

void normal_colours(const state::SharedState& st) { console::SETTEXTCOLOR(st.fg, st.bg); }

void clear_work_area(const state::SharedState& st) {
  toolkit::CLRAREA(4, 1, 25, 80, 0, 0, 0, st.attr.normal);
}

// Asks with the shared prompt: the prompt text and the field's initial text.
std::string ask(state::SharedState& st, std::string_view prompt, std::string_view initial) {
  st.prompt = prompt;
  st.initial = initial;
  toolkit::ASKLINE(st);
  return st.result;
}

void warning_screen(state::SharedState& st) {
  clear_work_area(st);
  normal_colours(st);
  console::SETCURSOR(4, 1);
  console::PRINTTEXT("", true);
  console::BELL();
  for (std::string_view line : kWarning) {
    console::PRINTTAB(10);
    console::PRINTTEXT(line, true);
  }
  toolkit::ANYKEY(st);
}

// The column heading of the browser for the current file.
std::string browser_title(const state::SharedState& st) {
  switch (st.file) {
    case state::CHARTER: return "CHARTER";
    case state::LEAGUE: return "GP:NAME  : AGES:#TEAMS";
    case state::TEAMS: return "IDNO:LEAGUE:TEAM NAME :  SPONSER NAME                :COLOR ";
    case state::SPONSORS: return "SPONSOR'S NAME";
    default: break;
  }
  const auto orders = selection::sort_definitions(st.file);
  const int order = st.cur_index_order;
  if (order < 1 || order > static_cast<int>(orders.size())) return "";
  return std::string(orders[static_cast<std::size_t>(order - 1)].header);
}

selection::TagResult select_records(state::SharedState& st) {
  clear_work_area(st);
  st.index_position = 1;
  const bool sorted = !selection::sort_definitions(st.file).empty();
  selection::TagRequest rq;
  rq.index = st.index_buffer;
  rq.count = st.cur_nt;
  rq.entry_length = st.cur_entry_length;
  rq.name_column = sorted ? st.name_position : 0;
  rq.top_row = 5;
  rq.bottom_row = st.cur_nt < kTaggedPerPage ? st.cur_nt + 4 : 20;
  rq.left_col = (80 - st.cur_entry_length - 2) / 2;
  rq.title = browser_title(st);
  rq.mouse = st.mouse;
  rq.monochrome = st.monochrome;
  rq.start_entry = 1;
  rq.tag_by_condition = [&st](const std::vector<int>& records) {
    return tag_by_condition(st, records);
  };
  return selection::TAGWREC(st, rq);
}

void offer_field_list(state::SharedState& st) {
  clear_work_area(st);
  console::SETCURSOR(5, 1);
  console::PRINTTEXT("", true);
  const std::string answer = ask(st, " Print List of FIELD'S to Printer? (Y or N): ", "Y");
  if (answer.empty()) throw base::BackToMenu{};
  if (answer != "N") print_field_list(st);
}

// The field's number; F2 shows the field list and asks again.
std::string ask_field_number(state::SharedState& st) {
  for (;;) {
    clear_work_area(st);
    console::SCRWRITE(kFieldListHint, kHintRow, 2, st.attr.normal);
    console::SETCURSOR(7, 2);
    st.prompt = "Which FIELD to GLOBAL CHANGE ";
    st.initial = "  ";
    const bool list_wanted = toolkit::ASKLINE_OR(st, kFieldListKey);
    console::SCRWRITE(std::string(kFieldListHint.size(), ' '), kHintRow, 2, st.attr.normal);
    if (!list_wanted) return st.result;
    show_field_list(st);
  }
}

// Step 3: the field by its number, then its new value; asked again until both fit.
Change ask_change(state::SharedState& st) {
  const int last = spec_of(st).last_field;
  for (;;) {
    const std::string answer = ask_field_number(st);
    if (answer.empty()) throw base::BackToMenu{};
    const double number = std::nearbyint(toolkit::read_number(answer));
    if (!(number >= 0 && number <= last)) {
      toolkit::MSGBOX("CAN ONLY CHANGE 0 TO" + toolkit::number_text(last), st.monochrome, st.mouse);
      continue;
    }
    Change change;
    change.field = static_cast<int>(number);
    const state::FieldSpec& field = field_of(st, change.field);

    console::SETCURSOR(8, 2);
    normal_colours(st);
    console::PRINTTEXT("You have selected the `" + field.label + "' Field", true);
    console::PRINTTEXT(" Enter NEW DATA: ");
    if (field.width > 30) console::PRINTTEXT("", true);
    st.initial = std::string(static_cast<std::size_t>(std::max(field.width, 0)), ' ');
    toolkit::ASKLINE_NOPROMPT(st);
    change.text = st.result;

    const std::string_view refusal = read_typed_value(field, change);
    if (refusal.empty()) return change;
    toolkit::MSGBOX(refusal, st.monochrome, st.mouse);
    // A number too big brings the list of the fields with their lengths.
    if (refusal == kTooBig) print_field_list(st);
  }
}

Mode ask_mode(state::SharedState& st) {
  console::PRINTTEXT("", true);
  for (;;) {
    const std::string answer = ask(st, " Auto or Manual change or `ESC' to EXIT [ A or M ]", "M");
    if (answer == "A") return Mode::Automatic;
    if (answer == "M") return Mode::Manual;
    console::BELL();
    console::PRINTTEXT("", true);
  }
}

// The new text stored left-justified into the width of the field's current text
// (the 8 characters of the date text for dates).
std::string field_width_text(const state::SharedState& st, const Change& change) {
  const state::FieldSpec& field = field_of(st, change.field);
  const state::FieldValue& value =
      st.image[static_cast<std::size_t>(st.file)][static_cast<std::size_t>(change.field)];
  const std::size_t width = is_date(field.type) ? toolkit::DATESTR(value.raw).size()
                                                : value.raw.size();
  std::string text = change.text.substr(0, std::min(change.text.size(), width));
  text.resize(width, ' ');
  return text;
}

// The value to be stored, as the question shows it.
std::string shown_value(const state::SharedState& st, const Change& change) {
  if (!change.numeric) return field_width_text(st, change);
  const state::FieldSpec& field = field_of(st, change.field);
  const double value = field.type == state::kTypeInteger ? change.integer : change.real;
  return toolkit::NUMFORM(field.picture, value);
}

// The record form of the record image, with its place in the tagged list on row 4.
void record_display(state::SharedState& st, int position, int record) {
  db::COMPUTEFIELDS(st, st.file);
  toolkit::SHOWPAGE(st, st.file, 0, st.attr.normal, st.attr.reverse);
  if (st.cur_nt < 1 || record == 1) return;
  const std::string text = "Record: " + toolkit::number_text(position) + " of " +
                           toolkit::number_text(st.cur_nt);
  const int col = 80 - static_cast<int>(text.size());
  console::SCRWRITE(std::string(text.size(), ' '), 4, col, st.attr.bar);
  console::SCRWRITE(text, 4, col, st.attr.bar);
}

// A key text that a calling program handed over to end the pass like Esc.
bool is_exit_key(const state::SharedState& st, const std::string& key) {
  for (const std::string& exit_key : st.answer_keys) {
    if (!exit_key.empty() && exit_key == key) return true;
  }
  return false;
}

enum class Answer { Yes, No, Stop };

// Shows the record and asks: "Y", "N", or Esc (or a key the calling program gave) to stop.
Answer confirm(state::SharedState& st, const Change& change, int position, int record) {
  for (;;) {
    record_display(st, position, record);
    console::SETCURSOR(23, 1);
    normal_colours(st);
    console::PRINTTEXT("CHANGE FIELD" + toolkit::printed_number(change.field) + " TO ");
    console::SETTEXTCOLOR(16, 7);
    console::PRINTTEXT(shown_value(st, change), true);
    normal_colours(st);
    console::SETCURSOR(24, 1);
    console::PRINTTEXT("  ( Y or N ): ");
    const std::string key = console::key_text(console::WAITKEY(0));
    if (key == std::string(1, console::keys::kEsc) || is_exit_key(st, key)) return Answer::Stop;
    if (key == "N") return Answer::No;
    if (key == "Y") return Answer::Yes;
    console::BELL();
  }
}

// Stores the new value into the record image of the current record.
void apply(state::SharedState& st, const Change& change, int position, int record) {
  const state::FieldSpec& field = field_of(st, change.field);
  state::FieldValue& value = value_of(st, change.field);
  if (change.numeric) {
    if (field.type == state::kTypeInteger) {
      value.integer = change.integer;
    } else {
      value.real = change.real;
    }
    // The display recalculates the computed fields, which replaces a value typed
    // for a computed field itself.
    if (spec_of(st).rule_count > 0) record_display(st, position, record);
    return;
  }
  const std::string text = field_width_text(st, change);
  value.raw = is_date(field.type) ? db::PACKDATE(text) : text;
}

// How many of the numbers of records not in the file the message lists.
constexpr std::size_t kListedSkips = 3;

// The records skipped because they are not in the file, numbered as the screens number
// records: one by its number, more by their count and the first few numbers.
std::string not_in_file_text(const std::vector<int>& shown) {
  if (shown.size() == 1) {
    return " RECORD" + toolkit::number_text(shown.front()) + " IS NOT IN THE FILE - SKIPPED ";
  }
  std::string text = toolkit::number_text(static_cast<int>(shown.size())) +
                     " RECORDS ARE NOT IN THE FILE - SKIPPED:";
  for (std::size_t k = 0; k < shown.size() && k < kListedSkips; ++k) {
    text += toolkit::number_text(shown[k]);
  }
  if (shown.size() > kListedSkips) text += " ...";
  return text + " ";
}

// The message box; Esc (or the right button) there leaves the pass before it starts.
void tell_or_leave(const state::SharedState& st, const std::string& text) {
  const console::KeyEvent key = toolkit::MSGBOX(text, st.monochrome, st.mouse);
  if (key.ascii == console::keys::kEsc || key.right > 0) throw base::BackToMenu{};
}

// Index entries may point at the file's first record, which holds no data, or outside
// the records in use (a damaged next-record counter makes that most of them). Such
// records are never read or written; each kind is said once, before the pass.
void tell_skipped(const state::SharedState& st, const std::vector<int>& records) {
  bool first_record = false;
  std::vector<int> not_in_file;
  for (const int record : records) {
    if (db::record_in_use(st, st.file, record)) continue;
    if (record == 1) {
      first_record = true;
    } else {
      not_in_file.push_back(record - 1);
    }
  }
  if (first_record) {
    tell_or_leave(st, " RECORD 0 IS THE FILE'S FIRST RECORD AND HOLDS NO DATA - SKIPPED ");
  }
  if (!not_in_file.empty()) tell_or_leave(st, not_in_file_text(not_in_file));
}

// The records changed were written into an index that their new key no longer fits: it is
// rebuilt as Reindex All Files rebuilds it, and the job's last screen says so.
void rebuild_index(state::SharedState& st, const Change& change) {
  clear_work_area(st);
  db::reindex_one_file(st, st.file);
  console::SETCURSOR(14, 1);
  normal_colours(st);
  console::PRINTTEXT("  The `" + field_of(st, change.field).label + "' Field is part of the " +
                         st.file_name + " index key:",
                     true);
  console::PRINTTEXT("  the index was rebuilt as Reindex All Files rebuilds it.", true);
}

// The job's files: the record file, and what rebuilding its index writes when the field is
// part of the key.
std::vector<db::JobFile> job_files(const state::SharedState& st, const Change& change) {
  std::vector<db::JobFile> files{{st.file, db::kRecordFile}};
  if (db::is_index_key_field(st.file, change.field)) {
    for (const db::JobFile& f : db::reindex_files(st.file)) files.push_back(f);
  }
  return files;
}

void run_pass(state::SharedState& st, const Change& change, Mode mode,
              const std::vector<int>& records) {
  tell_skipped(st, records);
  db::JobScope journal(st, "global-edit-" + st.file_name, job_files(st, change));
  journal.run([&] {
    int written = 0;
    bool stopped = false;
    for (std::size_t k = 0; k < records.size() && !stopped; ++k) {
      const int position = static_cast<int>(k) + 1;
      const int record = records[k];
      if (!db::record_in_use(st, st.file, record)) continue;
      db::GETREC(st, st.channel, st.file, record);
      if (mode == Mode::Manual) {
        const Answer answer = confirm(st, change, position, record);
        stopped = answer == Answer::Stop;
        if (answer != Answer::Yes) continue;
      }
      apply(st, change, position, record);
      db::PUTREC(st, st.channel, st.file, record);
      ++written;
      console::SCRWRITE(toolkit::number_text(position) + " CHANGED", 25, 35, st.attr.reverse);
    }
    // A pass stopped half way has written records that the old index orders wrongly too.
    if (written > 0 && db::is_index_key_field(st.file, change.field)) {
      rebuild_index(st, change);
      if (!stopped) db::journal_finished(st);
      toolkit::ANYKEY(st);
    }
    if (stopped) throw base::BackToMenu{};
  });
}

}  // namespace

void global_edit(state::SharedState& st) {
  warning_screen(st);
  if (!selection::sort_definitions(st.file).empty()) selection::select_sort_order(st);
  const selection::TagResult tagged = select_records(st);
  if (tagged.count == 0) throw base::BackToMenu{};
  offer_field_list(st);
  const Change change = ask_change(st);
  const Mode mode = ask_mode(st);
  run_pass(st, change, mode, tagged.records);
  throw base::BackToMenu{};
}

}  // namespace globaledit
