// The columns and cells of a record file's CSV.
#include "export_form.h"

#include "db/plan_fields.h"
#include "db/specs.h"
#include "db/utf8_text.h"
#include "state/file_spec.h"

namespace tools {
namespace {

// Turns a record file's name into its number, its field labels into a CSV header, and its field
// values into cells and back. Only the two text types get a guard; other types pass unchanged.
// Writing and reading share the same two tests, so changing one direction breaks the round trip.
constexpr std::string_view kFormulaStarts = "=+-@";
constexpr char kGuard = '\'';

bool reads_as_formula(std::string_view text) {
  return !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos;
}

// A cell whose quote reading takes off: the quote, then a formula start or another quote.
bool starts_with_guard(std::string_view cell) {
  // Doubled quotes count too: '=A1 is written as ''=A1 and read back as '=A1. A lone quote stays
  // bare both ways.
  return cell.size() > 1 && cell[0] == kGuard &&
         (reads_as_formula(cell.substr(1)) || cell[1] == kGuard);
}

bool is_text(int type) { return type == state::kTypeText || type == state::kTypeName; }

}  // namespace

int file_number(std::string name) {
  // Capitals must come first, since the suffix test looks for .DBR.
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name.ends_with(".DBR")) name.resize(name.size() - 4);
  for (int f = 0; f < state::kFileCount; ++f) {
    if (db::file_name(f) == name) return f;
  }
  return -1;
}

std::vector<std::string> column_labels(int file) {
  std::vector<std::string> labels{std::string(kRecordColumn)};
  const int fields = static_cast<int>(db::file_table(file).fields.size());
  for (int f = 0; f < fields; ++f) labels.push_back(db::utf8_text(db::field_label(file, f)));
  return labels;
}

std::string guarded_text(std::string text) {
  return reads_as_formula(text) || starts_with_guard(text) ? kGuard + text : text;
}

std::string unguarded_text(std::string cell) {
  if (starts_with_guard(cell)) cell.erase(0, 1);
  return cell;
}

std::string field_cell(int type, std::string value) {
  return is_text(type) ? guarded_text(std::move(value)) : value;
}

std::string field_value(int type, std::string cell) {
  return is_text(type) ? unguarded_text(std::move(cell)) : cell;
}

}  // namespace tools
