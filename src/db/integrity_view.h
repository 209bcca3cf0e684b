#pragma once
// What the folder checks share: each file's records and counters as the program takes
// them from the charter record, and the names the findings use. Internal to db/integrity*.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "db/integrity.h"
#include "state/file_spec.h"
#include "state/shared_state.h"

namespace db::integrity {

// One file of the folder as the program sees it after OPENCHARTER and LOADSPEC.
struct FileFacts {
  int file = 0;
  state::FileSpec spec;
  std::string_view records;  // the .DBR bytes ("" when missing)
  int whole_records = 0;
  int nt = 0;        // live-record count
  int nx = 2;        // next-record number (0 taken as 2)
  int ix = 1;        // index order of ADULTS and PLAYER (0 taken as 1)
  int mx = 0;        // maximum records (0 taken as the default)
  int capacity = 0;  // entries the index buffer holds
  int entry_length = 0;

  // Record r's bytes; blanks past the end of the file.
  std::string record(int r) const;
  // A deleted or never-filled record (a record past the end reads as blanks).
  bool deleted(int r) const;
  // The records 2 .. NX - 1 that are not deleted.
  int live_records() const;
  // Bytes the index file has: maximum records x entry length.
  long index_size() const { return static_cast<long>(mx) * entry_length; }
  // The index fits the index buffer (else no job can load it).
  bool index_loads() const { return mx >= 0 && index_size() <= state::kIndexBufferMax; }
  // Records 2 .. NX - 1: the ones in use or deleted.
  bool in_use(int r) const { return r >= 2 && r < nx; }
};

struct FolderFacts {
  bool charter_read = false;  // CHARTER.DBR holds a whole charter record
  std::string charter;        // its bytes
  std::array<FileFacts, state::kFileCount> files;
};

FolderFacts folder_facts(const FolderBytes& bytes);

// The charter fields that hold a file's counters; 0 where the file has none.
struct CounterFields {
  int nt;
  int nx;
  int ix;
  int mx;
};
const CounterFields& counter_fields(int file);

// A charter field's label without its ": " ("NTPL").
std::string charter_label(int field);

// "PLAYER.DBR", "PLAYER.DBI", "PLAYER.DEL".
std::string record_file(int file);
std::string index_file(int file);
std::string deleted_file(int file);

// The field's label without its ": ".
std::string label_of(const state::FieldSpec& field);

// Where a file's findings go in the report.
int file_rank(std::string_view name);

// A 16-bit little-endian integer at byte `at`.
int le16_at(std::string_view bytes, std::size_t at);

void check_shape(const FolderBytes& bytes, const FolderFacts& facts, Findings& out);
void check_counters(const FolderFacts& facts, Findings& out);
// Entries 1..NT against the records, and NT against the live records.
void check_index(const FileFacts& file, std::string_view index, const CheckRules& rules,
                 Findings& out);
void check_deleted_list(const FileFacts& file, std::string_view list, Findings& out);
void check_records(const FolderFacts& facts, const CheckRules& rules, Findings& out);

}  // namespace db::integrity
