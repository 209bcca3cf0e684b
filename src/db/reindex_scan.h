#pragma once
// The scan of one record file for Reindex All Files: its records, taken in file order,
// made into the entries of its index and its deleted-record list. Nothing is read,
// written or shown here; the reindex feeds the records and writes the result.

#include <cstdint>
#include <string>
#include <vector>

#include "state/shared_state.h"

namespace db {

// What the scan of a record file found.
struct FileScan {
  std::vector<std::uint8_t>
      entries;               // the indexed records' entries, sorted as the index holds them
  std::string deleted_list;  // the .DEL records: the count, then the record numbers
  int indexed = 0;           // live records with an entry
  int deleted = 0;           // deleted records
  int left_out = 0;          // live records the index had no room for
};

class RecordScan {
 public:
  // Entries of `entry_length` bytes (INDEXKEY of `file`, then the record number), at
  // most `capacity` of them.
  RecordScan(int file, int entry_length, int capacity);

  // Takes record `record` of the file as GETREC left it in the image; returns whether
  // it is live.
  bool take(int record, const state::RecordImage& image);

  // The entries sorted, the deleted-record list and the counts.
  FileScan finish() const;

 private:
  int file_;
  int entry_length_;
  int capacity_;
  std::vector<std::uint8_t> entries_;
  std::vector<int> deleted_;
  int indexed_ = 0;
  int left_out_ = 0;
};

}  // namespace db
