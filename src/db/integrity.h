#pragma once
// The health of a data folder, read only: the files' presence and shape, the charter's
// record counters, every index and deleted-record list against its records, and record
// contents that no program should have written. The checks are pure functions over the
// files' bytes and give their findings as plain data; only read_folder touches files.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/file_spec.h"

namespace db {

// What mends a finding.
enum class Remedy {
  Reindex,        // Reindex All Files: indexes, deleted-record lists, counters, edit stamp
  RestoreBackup,  // a backup from BACKUP/ put back with kestrel-restore
  EditRecord,     // the record edited (or deleted) in the suite's main program
  RecalcAges,     // Recalc Player League Ages
};

// One problem. `kind` is a stable name ("index-key", "bad-date", ...); `record` is the
// record number as the screens show it (the file's record number - 1), 0 for none.
struct Finding {
  std::string kind;
  std::string file;  // "PLAYER.DBI", "CHARTER.DBR"
  int record = 0;
  std::string field;    // the field's label without ": ", "" for none
  std::string value;    // the value as the record form shows it (UTF-8), "" for none
  std::string problem;  // what is wrong, in words
  Remedy remedy = Remedy::Reindex;
};

// Findings kept of one file and kind; the rest are only counted.
constexpr int kKeptPerKind = 20;

// The findings of a check: the first kKeptPerKind of each file and kind, and how many
// there were of each, so that a folder damaged throughout costs no more than one
// damaged a little.
class Findings {
 public:
  void add(Finding finding);
  // The other check's findings and counts added to these.
  void add_all(const Findings& other);
  // The kept findings in the order `before` gives, equal ones as they came.
  void sort_kept(bool (*before)(const Finding&, const Finding&));

  const std::vector<Finding>& kept() const { return kept_; }
  // (file, kind) -> findings, kept or not.
  const std::map<std::pair<std::string, std::string>, int>& counts() const { return counts_; }
  int total() const { return total_; }
  bool empty() const { return total_ == 0; }

 private:
  std::vector<Finding> kept_;
  std::map<std::pair<std::string, std::string>, int> counts_;
  int total_ = 0;
};

// The bytes of a data folder's files; nullopt for a file that is not there.
struct FolderBytes {
  std::array<std::optional<std::string>, state::kFileCount> records;  // .DBR
  std::array<std::optional<std::string>, state::kFileCount> indexes;  // .DBI (LEAGUE..SPONSORS)
  std::array<std::optional<std::string>, state::kFileCount> deleted;  // .DEL (LEAGUE..SPONSORS)
  // The folder is the one given, so the data folder KS.INI names (for the programs that
  // start from it) is no fault of it; the report only says which one that is.
  std::optional<std::string> ks_ini;
  // The files there that could not be taken in: not a regular file, unreadable, or
  // larger than their format allows; their bytes stay nullopt.
  std::vector<Finding> unread;
};

// The result of the league-age rule for one player record.
struct AgeVerdict {
  bool born_after_cutoff = false;
  std::optional<std::string> league_age;  // the LG.AGE the rule gives; none: left untouched
};

// The rules that live above the record layer, handed in by the caller; a rule left empty
// leaves its check out.
struct CheckRules {
  // The league-age rule for a PLAYER record image and the charter's stored cut-off date.
  std::function<AgeVerdict(const state::RecordImage& player, std::string_view cutoff)> league_age;
  // The entry key of sort order `order` (ADULTS, PLAYER) from the key of order 1; none when
  // the file has no such order.
  std::function<std::optional<std::string>(int file, int order, std::string_view key)> order_key;
};

// Reads the six files' record, index and deleted-record files and KS.INI of a data folder
// (host path) through the file seam; a file that cannot be taken in is a finding (a KS.INI
// that cannot is left out).
void read_folder(const std::string& host_dir, FolderBytes& bytes);

// Every check, in file order: presence and shape, counters, indexes, deleted-record lists,
// record contents.
Findings check_folder(const FolderBytes& bytes, const CheckRules& rules);

// Only what a reindex writes: the index files and deleted-record lists against the
// records, and the live-record counts.
Findings check_indexes(const FolderBytes& bytes, const CheckRules& rules);

// The stable names of the remedies ("reindex", "restore-backup", ...).
std::string_view remedy_name(Remedy remedy);

}  // namespace db
