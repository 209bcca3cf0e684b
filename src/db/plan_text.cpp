// A plan as lines for the user: its changes and counts, or its problems.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db/plan.h"
#include "db/plan_fields.h"
#include "db/specs.h"
#include "state/file_spec.h"

namespace db {
namespace {

// "PLAYER record 41"
std::string record_name(int file, int record) {
  return std::string(file_name(file)) + " record " + std::to_string(record);
}

// Numbers as they are, texts and dates in double quotes (a quote inside doubled).
std::string shown(int file, int field, const std::string& value) {
  const int type = file_table(file).fields[static_cast<std::size_t>(field)].type;
  // This one range takes in the number types from money to whole; the stamp type lies above it, so
  // a stored date is quoted like text.
  if (type >= state::kTypeMoney && type <= state::kTypeWhole) return value;
  std::string out = "\"";
  for (char c : value) {
    // The extra quote goes in just before the one copied below, so Al "Red" Fox comes out as "Al
    // ""Red"" Fox".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

std::string count_text(int n, std::string_view one) {
  // Only a count of exactly 1 stays singular: 0 gives "0 changes". The plural is a bare s, so the
  // word passed in must form it that way.
  return std::to_string(n) + " " + std::string(one) + (n == 1 ? "" : "s");
}

// The changes counted by file and field, in the order they first come.
std::vector<std::pair<std::string, int>> counts(const Plan& plan) {
  std::vector<std::pair<std::string, int>> out;
  for (const PlanChange& c : plan.changes) {
    // The printed name is also the key the changes are grouped by, so recalculated changes of a
    // field are counted apart from direct ones.
    const std::string name = std::string(file_name(c.file)) + " " + c.label +
                             (c.derived ? " (recalculated)" : "");
    // A linear search of the vector keeps the first-come order, which a sorted map would lose.
    auto at = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == name; });
    if (at == out.end()) {
      out.emplace_back(name, 1);
    } else {
      ++at->second;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> preview_lines(const Plan& plan) {
  // The records decide this, not the changes; without any, the reindexed files are not listed
  // either.
  if (plan.records.empty()) return {"nothing to change"};
  std::vector<std::string> lines;
  for (const PlanChange& c : plan.changes) {
    lines.push_back(record_name(c.file, c.record) + " " + c.label + ": " +
                    shown(c.file, c.field, c.before) + " -> " + shown(c.file, c.field, c.after) +
                    (c.derived ? " (recalculated)" : ""));
  }
  for (const auto& [name, n] : counts(plan)) lines.push_back(name + ": " + count_text(n, "change"));
  for (int f : plan.reindexed) {
    const bool key_changes = std::ranges::any_of(plan.changes, [&](const PlanChange& c) {
      return c.file == f && is_index_key_field(f, c.field);
    });
    lines.push_back(std::string(file_name(f)) + ": index rebuilt" +
                    (key_changes ? " (a field of its key changes)" : ""));
  }
  // Three fields changed in one record read "3 changes in 1 record".
  lines.push_back(count_text(static_cast<int>(plan.changes.size()), "change") + " in " +
                  count_text(static_cast<int>(plan.records.size()), "record"));
  return lines;
}

std::vector<std::string> problem_lines(const Plan& plan) {
  std::vector<std::string> lines;
  for (const PlanProblem& p : plan.problems) {
    // The file number of a problem may itself be out of range, so it is checked before file_name
    // gets it; 99 is shown as "file 99 record 3".
    std::string line = p.file >= 0 && p.file < state::kFileCount
                           ? record_name(p.file, p.record)
                           : "file " + std::to_string(p.file) + " record " +
                                 std::to_string(p.record);
    if (!p.label.empty()) line += " " + p.label;
    line += " \"" + p.value + "\": " + p.reason;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace db
