// The folder check's index part: each index against the index a reindex would build
// from the records today, and each deleted-record list against the deleted records.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/block.h"
#include "base/little_endian.h"
#include "db/change_log.h"
#include "db/integrity_view.h"
#include "db/records.h"
#include "db/reindex.h"
#include "db/specs.h"
#include "db/utf8_text.h"

namespace db::integrity {
namespace {

// An entry key as the tag browser lists it: UTF-8, without its padding blanks.
std::string shown_key(std::string_view key) {
  std::string text(key);
  text.erase(text.find_last_not_of(' ') + 1);
  return utf8_text(text);
}

// A record's screen number for a record number that may lie outside the file.
int screen_number(int record) { return record >= 2 ? record - 1 : 0; }

// Field 0 of a record (the name or code the user knows it by) as the form shows it.
Finding about_record(const FileFacts& file, std::string kind, std::string name, int record,
                     std::string problem, Remedy remedy) {
  const state::FieldSpec& first = file.spec.fields[0];
  const std::string bytes = file.record(record);
  return {
      std::move(kind),
      std::move(name),
      record - 1,
      label_of(first),
      shown_value(first, std::string_view(bytes).substr(0, static_cast<std::size_t>(first.length))),
      std::move(problem),
      remedy};
}

// Entry keys in the file's stored index order.
class KeyBuilder {
 public:
  KeyBuilder(const FileFacts& file, const CheckRules& rules) : file_(file), rules_(rules) {}

  // The key a reindex would give record r, in the stored order; none when that order
  // cannot be built here.
  std::optional<std::string> key(int r) const {
    state::RecordImage image{};
    unpack_record(file_.spec, file_.record(r), image);
    std::string key = INDEXKEY(image, file_.file);
    if (file_.ix == 1) return key;
    if (!rules_.order_key) return std::nullopt;
    return rules_.order_key(file_.file, file_.ix, key);
  }
  // True when the stored order is one this file has (order 1 for files without orders).
  bool order_known() const {
    if (file_.ix == 1) return true;
    return rules_.order_key &&
           rules_.order_key(file_.file, file_.ix,
                            std::string(static_cast<std::size_t>(file_.entry_length - 2), ' '));
  }

 private:
  const FileFacts& file_;
  const CheckRules& rules_;
};

// The index a reindex would write: the first `capacity` live records, sorted as stored.
struct ExpectedIndex {
  std::vector<std::uint8_t> entries;
  std::vector<std::string> key_of;  // by record number; "" for records left out
  int count = 0;
};

ExpectedIndex expected_index(const FileFacts& file, const KeyBuilder& keys) {
  ExpectedIndex ix;
  ix.key_of.resize(static_cast<std::size_t>(std::max(file.nx, 2)));
  for (int r = 2; r < file.nx && ix.count < file.capacity; ++r) {
    if (file.deleted(r)) continue;
    std::string key = keys.key(r).value_or("");
    const std::string entry = key + base::le16(r);
    ix.entries.insert(ix.entries.end(), entry.begin(), entry.end());
    ix.key_of[static_cast<std::size_t>(r)] = std::move(key);
    ++ix.count;
  }
  base::SORTRECS(ix.entries, file.entry_length, 1, file.entry_length, ix.count);
  return ix;
}

// What is wrong with the entries, one finding per entry that is wrong and per live record
// that no entry names.
void diagnose_entries(const FileFacts& file, std::string_view stored, const ExpectedIndex& expected,
                      const KeyBuilder& keys, Findings& out) {
  const std::string name = index_file(file.file);
  const auto length = static_cast<std::size_t>(file.entry_length);
  std::vector<char> seen(expected.key_of.size(), 0);
  for (int i = 0; i < expected.count; ++i) {
    const std::string_view entry = stored.substr(static_cast<std::size_t>(i) * length, length);
    const std::string_view key = entry.substr(0, length - 2);
    const int r = le16_at(entry, length - 2);
    const std::string at = "entry " + std::to_string(i + 1);
    if (!file.in_use(r)) {
      out.add({"index-range", name, screen_number(r), "", shown_key(key),
               at + " names no record in use (number " + std::to_string(r) + " in the file)",
               Remedy::Reindex});
    } else if (file.deleted(r)) {
      out.add(about_record(file, "index-deleted", name, r, at + " names a deleted record",
                           Remedy::Reindex));
    } else if (seen[static_cast<std::size_t>(r)] != 0) {
      out.add(about_record(file, "index-duplicate", name, r,
                           at + " names a record indexed before it", Remedy::Reindex));
    } else {
      seen[static_cast<std::size_t>(r)] = 1;
      const std::string today = keys.key(r).value_or("");
      if (key != today) {
        out.add({"index-key", name, r - 1, "", shown_key(key),
                 at + " carries an old key; the record gives \"" + shown_key(today) + "\"",
                 Remedy::Reindex});
      }
    }
  }
  for (int r = 2; r < static_cast<int>(expected.key_of.size()); ++r) {
    if (!expected.key_of[static_cast<std::size_t>(r)].empty() &&
        seen[static_cast<std::size_t>(r)] == 0) {
      out.add(about_record(file, "index-missing", name, r, "the record is not in the index",
                           Remedy::Reindex));
    }
  }
}

}  // namespace

// Entries past the live-record count mean nothing and are not looked at.
void check_index(const FileFacts& file, std::string_view index, const CheckRules& rules,
                 Findings& out) {
  const KeyBuilder keys(file, rules);
  if (file.ix != 1 && !rules.order_key) return;
  if (!keys.order_known()) {
    out.add({"index-order", record_file(state::CHARTER), 0,
             charter_label(counter_fields(file.file).ix), std::to_string(file.ix),
             std::string(file_name(file.file)) + " has no sort order " + std::to_string(file.ix),
             Remedy::Reindex});
    return;
  }
  const ExpectedIndex expected = expected_index(file, keys);
  if (file.nt != expected.count) {
    out.add({"live-count", record_file(state::CHARTER), 0,
             charter_label(counter_fields(file.file).nt), std::to_string(file.nt),
             "the index of " + std::string(file_name(file.file)) + " is counted as " +
                 std::to_string(file.nt) + " entries; the file has " +
                 std::to_string(expected.count) + " live records to index",
             Remedy::Reindex});
    return;
  }
  const std::string_view stored = index.substr(0, expected.entries.size());
  if (std::equal(stored.begin(), stored.end(), expected.entries.begin(),
                 [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
    return;
  }
  const int before = out.total();
  diagnose_entries(file, stored, expected, keys, out);
  if (out.total() != before) return;
  // Every entry right, yet not where a reindex puts it: the order is wrong.
  const auto length = static_cast<std::size_t>(file.entry_length);
  std::size_t i = 0;
  while (static_cast<std::uint8_t>(stored[i]) == expected.entries[i]) ++i;
  out.add({"index-sort", index_file(file.file), 0, "", "",
           "the entries are out of sort order from entry " + std::to_string(i / length + 1) + " on",
           Remedy::Reindex});
}

// Records past the count (an older, longer list, a last odd byte) mean nothing and are
// not looked at.
void check_deleted_list(const FileFacts& file, std::string_view list, Findings& out) {
  const std::string name = deleted_file(file.file);
  if (list.size() < 2) {
    out.add({"deleted-list-size", name, 0, "", "",
             "the list holds " + std::to_string(list.size()) + " bytes, not even its count",
             Remedy::Reindex});
    return;
  }
  const int count = le16_at(list, 0);
  const int room = static_cast<int>(list.size() / 2) - 1;
  if (count < 0 || count > room) {
    out.add({"deleted-list-size", name, 0, "", "",
             "the list counts " + std::to_string(count) + " deleted records but has room for " +
                 std::to_string(room),
             Remedy::Reindex});
    return;
  }
  const int before = out.total();
  std::vector<char> listed(static_cast<std::size_t>(std::max(file.nx, 2)), 0);
  bool ascending = true;
  int previous = 0;
  for (int k = 1; k <= count; ++k) {
    const int r = le16_at(list, static_cast<std::size_t>(k) * 2);
    ascending = ascending && r > previous;
    previous = r;
    if (!file.in_use(r)) {
      out.add({"deleted-list-range", name, screen_number(r), "", "",
               "the list names no record in use (number " + std::to_string(r) + " in the file)",
               Remedy::Reindex});
    } else if (!file.deleted(r)) {
      out.add(about_record(file, "deleted-list-live", name, r, "the list names a live record",
                           Remedy::Reindex));
    } else if (listed[static_cast<std::size_t>(r)] != 0) {
      out.add(about_record(file, "deleted-list-duplicate", name, r,
                           "the list names the record twice", Remedy::Reindex));
    } else {
      listed[static_cast<std::size_t>(r)] = 1;
    }
  }
  for (int r = 2; r < file.nx; ++r) {
    if (file.deleted(r) && listed[static_cast<std::size_t>(r)] == 0) {
      out.add({"deleted-list-missing", name, r - 1, "", "", "the deleted record is not in the list",
               Remedy::Reindex});
    }
  }
  if (out.total() == before && !ascending) {
    out.add({"deleted-list-sort", name, 0, "", "", "the records are not listed in ascending order",
             Remedy::Reindex});
  }
}

}  // namespace db::integrity
