// The folder check's first part: which files are there and their sizes, and the charter's
// counters that a reindex does not set.
#include <algorithm>
#include <string>

#include "db/integrity_view.h"
#include "db/specs.h"
#include "db/utf8_text.h"

namespace db::integrity {
namespace {

// A file that is there but could not be taken in is reported as that, not as missing.
bool unread(const FolderBytes& bytes, const std::string& name) {
  return std::any_of(bytes.unread.begin(), bytes.unread.end(),
                     [&](const Finding& f) { return f.file == name; });
}

// The data folder text of KS.INI (its first 20 bytes, without the padding), in UTF-8.
std::string named_folder(const FolderBytes& bytes) {
  std::string folder = bytes.ks_ini->substr(0, std::min<std::size_t>(bytes.ks_ini->size(), 20));
  folder.erase(folder.find_last_not_of(' ') + 1);
  return utf8_text(folder);
}

// A start folder holds KS.INI beside a data folder of its own: say which one it names.
std::string elsewhere(const FolderBytes& bytes) {
  if (!bytes.ks_ini) return "";
  const std::string folder = named_folder(bytes);
  if (folder.empty() || folder == "." || folder == ".\\") return "";
  return "; KS.INI here names the data folder " + folder;
}

void check_record_file(const FolderBytes& bytes, const FileFacts& file, Findings& out) {
  const std::string name = record_file(file.file);
  const bool present = bytes.records[static_cast<std::size_t>(file.file)].has_value();
  // Record 1 of the files after CHARTER is no data record: a file without records in
  // use may lack it, or be missing altogether (it is made when first opened).
  const int last = file.file == state::CHARTER ? 1 : file.nx - 1;
  if (file.whole_records >= last || (file.file != state::CHARTER && last < 2)) return;
  if (!present && unread(bytes, name)) return;
  if (!present) {
    out.add({"file-missing", name, 0, "", "",
             file.file == state::CHARTER
                 ? "the charter record file is missing" + elsewhere(bytes)
                 : "the record file is missing; the charter counts records up to " +
                       std::to_string(last - 1),
             Remedy::RestoreBackup});
    return;
  }
  if (file.file == state::CHARTER) {
    out.add({"record-file-cut", name, 0, "", "",
             "the file holds " + std::to_string(file.records.size()) +
                 " bytes, less than the charter record's " +
                 std::to_string(file.spec.record_length),
             Remedy::RestoreBackup});
    return;
  }
  const std::string holds = file.whole_records <= 1
                                ? std::string("the file holds no whole data record")
                                : "the file ends after record " +
                                      std::to_string(file.whole_records - 1);
  out.add({"record-file-cut", name, file.whole_records, "", "",
           holds + "; the charter counts records up to " + std::to_string(last - 1),
           Remedy::RestoreBackup});
}

void check_index_shape(const FolderBytes& bytes, const FileFacts& file, Findings& out) {
  const auto& index = bytes.indexes[static_cast<std::size_t>(file.file)];
  if (!index && unread(bytes, index_file(file.file))) return;
  if (!index) {
    out.add({"file-missing", index_file(file.file), 0, "", "", "the index file is missing",
             Remedy::Reindex});
    return;
  }
  if (!file.index_loads()) return;  // a capacity the counter check reports
  const long expected = file.index_size();
  if (static_cast<long>(index->size()) != expected) {
    out.add({"index-size", index_file(file.file), 0, "", "",
             "the index file holds " + std::to_string(index->size()) + " bytes; " +
                 std::to_string(file.mx) + " entries of " + std::to_string(file.entry_length) +
                 " bytes are " + std::to_string(expected),
             Remedy::Reindex});
  }
}

}  // namespace

// Without a charter record nothing else can be judged: its counters describe the rest.
void check_shape(const FolderBytes& bytes, const FolderFacts& facts, Findings& out) {
  for (const Finding& f : bytes.unread) {
    if (f.file.ends_with(".DBR")) out.add(f);
  }
  check_record_file(bytes, facts.files[state::CHARTER], out);
  if (facts.charter_read) {
    for (int f = state::LEAGUE; f < state::kFileCount; ++f) {
      const FileFacts& file = facts.files[static_cast<std::size_t>(f)];
      check_record_file(bytes, file, out);
      check_index_shape(bytes, file, out);
      if (!bytes.deleted[static_cast<std::size_t>(f)] && !unread(bytes, deleted_file(f))) {
        out.add({"file-missing", deleted_file(f), 0, "", "", "the deleted-record list is missing",
                 Remedy::Reindex});
      }
    }
  }
}

// The next-record numbers and capacities are the suite's own: a reindex keeps them.
void check_counters(const FolderFacts& facts, Findings& out) {
  for (int f = state::LEAGUE; f < state::kFileCount; ++f) {
    const FileFacts& file = facts.files[static_cast<std::size_t>(f)];
    if (file.nx < 2) {
      out.add({"next-record", record_file(state::CHARTER), 0, charter_label(counter_fields(f).nx),
               std::to_string(file.nx),
               "the next-record number of " + std::string(file_name(f)) + " is below 2",
               Remedy::RestoreBackup});
    }
    if (f != state::LEAGUE && !file.index_loads()) {
      out.add({"capacity", record_file(state::CHARTER), 0, charter_label(counter_fields(f).mx),
               std::to_string(file.mx),
               "the maximum records of " + std::string(file_name(f)) +
                   " give no index of at most " + std::to_string(state::kIndexBufferMax) + " bytes",
               Remedy::RestoreBackup});
      continue;
    }
    const int live = file.live_records();
    if (live > file.capacity) {
      out.add({"over-capacity", record_file(f), 0, "", "",
               std::to_string(live) + " live records; the index holds only " +
                   std::to_string(file.capacity) + ", so " + std::to_string(live - file.capacity) +
                   " stay out of it",
               Remedy::EditRecord});
    }
  }
}

}  // namespace db::integrity
