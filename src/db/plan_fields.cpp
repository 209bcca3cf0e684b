// The fields a plan sets, recalculates or reindexes for.
#include "db/plan_fields.h"

#include <algorithm>

#include "db/plan.h"
#include "db/reindex.h"
#include "db/specs.h"
#include "state/file_spec.h"

namespace db {

bool on_record_form(int file, int field) {
  for (const std::span<const PagePos>& page : file_table(file).pages) {
    if (std::ranges::any_of(page, [&](const PagePos& p) { return p.field == field; })) return true;
  }
  return false;
}

std::string field_label(int file, int field) {
  const auto fields = file_table(file).fields;
  const auto label = fields[static_cast<std::size_t>(field)].label;
  const auto same = std::count_if(fields.begin(), fields.begin() + field,
                                  [&](const FieldRow& row) { return row.label == label; });
  std::string text(label.substr(0, label.ends_with(": ") ? label.size() - 2 : label.size()));
  return same == 0 ? text : text + " (" + std::to_string(same + 1) + ")";
}

bool is_index_key_field(int file, int field) {
  return std::ranges::count(index_key_fields(file), field) > 0;
}

// A rule's target is recalculated whenever the record is; the stamp is the date of
// the edit.
bool is_derived_field(int file, int field) {
  const FileTable& table = file_table(file);
  if (field < 0 || field >= static_cast<int>(table.fields.size())) return false;
  if (table.fields[static_cast<std::size_t>(field)].type == state::kTypeStamp) return true;
  return std::ranges::any_of(table.rules, [&](const RuleRow& r) { return r.target == field; });
}

// The status that leads the PLAYER and ADULTS keys is shared by many records; the
// field after it names the record.
int first_key_field(int file) {
  const std::vector<int> key = index_key_fields(file);
  const bool status_first = file == state::PLAYER || file == state::ADULTS;
  return key[status_first ? 1 : 0];
}

}  // namespace db
