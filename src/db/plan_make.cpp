// Making a plan: the edits asked for checked against the records as they are, and the
// records as the plan leaves them, derived fields recalculated.
#include <algorithm>
#include <map>
#include <tuple>

#include "db/computefields.h"
#include "db/field_text.h"
#include "db/plan.h"
#include "db/plan_fields.h"
#include "db/record_reader.h"
#include "db/records.h"
#include "db/specs.h"
#include "state/shared_state.h"

namespace db {
namespace {

// The plan is built in memory from the records as they are read. Each edit passes through take,
// which checks it and sets the field in the image of its record; edits to the same record share
// one Work, so they end up in one write. After the last edit, finish recalculates and packs each
// image, compares it with the bytes read, and fills in the plan's records, changes and files to
// reindex. Refused edits are collected as problems instead of stopping the run, and a single one
// leaves those three lists empty.
std::string trailing_blanks_cut(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// This relies on the numeric type codes lying together, from kTypeMoney to kTypeWhole.
bool is_numeric(const state::FieldSpec& field) {
  return field.type >= state::kTypeMoney && field.type <= state::kTypeWhole;
}

// A record the plan writes: as it is, and its image as the plan leaves it.
struct Work {
  int file = 0;
  // Counted from 0, while a PlanRecord's place counts from 1: record 4 is place 5.
  int record = 0;
  // The bytes as read; apply_plan compares the file with them again before it writes.
  std::string before;
  state::RecordImage image{};
  std::vector<int> asked;  // the fields set, in the order asked for
};

std::string field_bytes(const state::FieldSpec& field, const std::string& record) {
  return record.substr(static_cast<std::size_t>(field.offset),
                       static_cast<std::size_t>(field.length));
}

class PlanMaker {
 public:
  // The reader is built from plan.data_dir, so make_plan sets that first. The plan is held by
  // reference and must outlive the maker.
  PlanMaker(Plan& plan) : plan_(plan), reader_(plan.data_dir) {
    for (int f = 0; f < state::kFileCount; ++f) calc_.specs[f] = make_spec(f, 0);
  }

  void take(const EditRequest& edit) {
    // The ranges of file and field come first, because the lookups that follow use both as
    // indexes.
    if (edit.file < 0 || edit.file >= state::kFileCount)
      return refuse(edit, "", "no file " + std::to_string(edit.file));
    const state::FileSpec& spec = calc_.specs[edit.file];
    if (edit.field < 0 || edit.field > spec.last_field) {
      return refuse(
          edit, "",
          "no field " + std::to_string(edit.field) + " in " + std::string(file_name(edit.file)));
    }
    const state::FieldSpec& field = spec.fields[static_cast<std::size_t>(edit.field)];
    const std::string label = field_label(edit.file, edit.field);
    if (is_derived_field(edit.file, edit.field))
      return refuse(edit, label, "recalculated from other fields, never set");
    if (!on_record_form(edit.file, edit.field))
      return refuse(edit, label, "kept by the program, never set");
    if (std::string why = reader_.open(edit.file); !why.empty()) return refuse(edit, label, why);
    if (std::string why = reader_.not_live(edit.file, edit.record); !why.empty())
      return refuse(edit, label, why);
    // This comes before the comparison with the present value: if a field reads "A" and is asked
    // for as "A" and then as "B", the second request is refused although the first changed
    // nothing.
    if (std::string why = once(edit); !why.empty()) return refuse(edit, label, why);

    Work& work = record(edit.file, edit.record);
    state::FieldValue& value = work.image[static_cast<std::size_t>(edit.field)];
    // A value that reads as the field does now changes nothing, even where the bytes
    // differ (a text padded with other than blanks, a date that is none).
    if (trailing_blanks_cut(edit.value) == trailing_blanks_cut(value_text(field, value))) return;
    // The value is read straight into the image. A failure adds a problem, and finish then makes
    // no use of the images.
    if (std::string why = read_value(field, edit.value, value); !why.empty())
      return refuse(edit, label, why);
    // The same request made twice can get this far if the value set reads back as other text than
    // was asked for; the field is still listed once.
    if (std::ranges::count(work.asked, edit.field) == 0) work.asked.push_back(edit.field);
  }

  // Each record as the plan leaves it, its changes, and the files to reindex.
  void finish() {
    if (!plan_.problems.empty()) return;
    // Taken once, so that records packed on either side of midnight get the same stamp.
    const std::string stamp = today_stamp();
    for (Work& work : works_) {
      const state::FileSpec& spec = calc_.specs[work.file];
      recalculate(work);
      std::string after = pack_record(spec, work.image, stamp);
      // A record whose bytes come out the same is neither written nor listed among the changes.
      if (after == work.before) continue;
      // This has to precede the push_back below, which moves after away.
      add_changes(work, after);
      plan_.records.push_back({work.file, work.record + 1, work.before, std::move(after)});
    }
    // The records stand in the order of the edits until here; sorted, they are written file by
    // file with rising places.
    std::ranges::sort(plan_.records, [](const PlanRecord& a, const PlanRecord& b) {
      return std::tie(a.file, a.place) < std::tie(b.file, b.place);
    });
    // The changes are searched, not the fields asked for, so a recalculated key field also brings
    // its file in for a reindex.
    for (const PlanChange& c : plan_.changes) {
      if (c.file != state::CHARTER && is_index_key_field(c.file, c.field) &&
          std::ranges::count(plan_.reindexed, c.file) == 0) {
        plan_.reindexed.push_back(c.file);
      }
    }
    std::ranges::sort(plan_.reindexed);
  }

 private:
  void refuse(const EditRequest& edit, std::string label, std::string reason) {
    plan_.problems.push_back(
        {edit.file, edit.record, std::move(label), edit.value, std::move(reason)});
  }

  // A field asked for twice must be asked for the same value.
  std::string once(const EditRequest& edit) {
    // emplace keeps the first value for a key, and later ones are compared with it character by
    // character, so "A" and "A " count as different.
    const auto key = std::make_tuple(edit.file, edit.record, edit.field);
    const auto [at, added] = asked_.emplace(key, edit.value);
    if (added || at->second == edit.value) return "";
    return "asked for twice, also as \"" + at->second + "\"";
  }

  // The reference holds only until the next record is added, since works_ may then move its
  // elements.
  Work& record(int file, int record) {
    for (Work& work : works_) {
      if (work.file == file && work.record == record) return work;
    }
    Work& work = works_.emplace_back();
    work.file = file;
    work.record = record;
    work.before = reader_.read(file, record + 1);
    unpack_record(calc_.specs[file], work.before, work.image);
    return work;
  }

  // As the global edit does: a number set recalculates the computed fields.
  void recalculate(Work& work) {
    const state::FileSpec& spec = calc_.specs[work.file];
    // Setting only text or date fields leaves the computed fields as they are stored.
    const bool number_set = std::ranges::any_of(
        work.asked, [&](int f) { return is_numeric(spec.fields[static_cast<std::size_t>(f)]); });
    if (!number_set || spec.rule_count == 0) return;
    // COMPUTEFIELDS works on the image inside calc_, so the record's image is copied in and the
    // result copied back.
    calc_.image[work.file] = work.image;
    COMPUTEFIELDS(calc_, work.file);
    work.image = calc_.image[work.file];
  }

  void add_change(const Work& work, int f, const std::string& after, bool derived) {
    const state::FileSpec& spec = calc_.specs[work.file];
    const state::FieldSpec& field = spec.fields[static_cast<std::size_t>(f)];
    const std::string old_bytes = field_bytes(field, work.before);
    const std::string new_bytes = field_bytes(field, after);
    // Bytes decide, so a field asked for yields no change if its new value packs to what was
    // there.
    if (old_bytes == new_bytes) return;
    plan_.changes.push_back({work.file, work.record, f, field_label(work.file, f),
                             value_text(work.file, f, old_bytes),
                             value_text(work.file, f, new_bytes), derived});
  }

  // Fields asked for come first, in the order of asking; whatever else differs follows in field
  // order, marked as derived.
  void add_changes(const Work& work, const std::string& after) {
    for (int f : work.asked) add_change(work, f, after, false);
    const state::FileSpec& spec = calc_.specs[work.file];
    for (int f = 0; f <= spec.last_field; ++f) {
      if (std::ranges::count(work.asked, f) == 0) add_change(work, f, after, true);
    }
  }

  Plan& plan_;
  RecordReader reader_;
  state::SharedState calc_;  // the specifications, and the image COMPUTEFIELDS works on
  std::vector<Work> works_;
  std::map<std::tuple<int, int, int>, std::string> asked_;
};

}  // namespace

Plan make_plan(const std::string& data_dir, std::string_view job,
               const std::vector<EditRequest>& edits) {
  Plan plan;
  plan.data_dir = data_dir;
  plan.job = std::string(job);
  PlanMaker maker(plan);
  for (const EditRequest& edit : edits) maker.take(edit);
  maker.finish();
  return plan;
}

// The texts are placed by field number, from 0 to last_field. If the file or record can't be used,
// the result carries the problem and no values.
RecordValues record_values(const std::string& data_dir, int file, int record) {
  RecordValues values;
  if (file < 0 || file >= state::kFileCount) {
    values.problem = "no file " + std::to_string(file);
    return values;
  }
  RecordReader reader(data_dir);
  if (values.problem = reader.open(file); !values.problem.empty()) return values;
  if (values.problem = reader.not_live(file, record); !values.problem.empty()) return values;
  const state::FileSpec spec = make_spec(file, 0);
  state::RecordImage image{};
  unpack_record(spec, reader.read(file, record + 1), image);
  for (int f = 0; f <= spec.last_field; ++f) {
    values.values.push_back(
        value_text(spec.fields[static_cast<std::size_t>(f)], image[static_cast<std::size_t>(f)]));
  }
  values.live = true;
  return values;
}

// This replaces the list that finish made, so it belongs after make_plan. It counts on the file
// numbers from LEAGUE to SPONSORS having no gaps.
void reindex_every_file(Plan& plan) {
  plan.reindexed.clear();
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) plan.reindexed.push_back(f);
}

}  // namespace db
