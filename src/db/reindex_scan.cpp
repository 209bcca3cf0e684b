// The scan of one record file: deleted records listed, live ones indexed while there is
// room, the entries sorted at the end.
#include "db/reindex_scan.h"

#include "base/block.h"
#include "base/little_endian.h"
#include "db/records.h"
#include "db/reindex.h"

namespace db {

RecordScan::RecordScan(int file, int entry_length, int capacity)
    : file_(file), entry_length_(entry_length), capacity_(capacity) {}

// A record is deleted by its first field's bytes alone, whatever the others hold.
bool RecordScan::take(int record, const state::RecordImage& image) {
  if (is_deleted(image[0].raw)) {
    deleted_.push_back(record);
    return false;
  }
  if (indexed_ >= capacity_) {
    ++left_out_;
    return true;
  }
  ++indexed_;
  const std::string entry = INDEXKEY(image, file_) + base::le16(record);
  entries_.insert(entries_.end(), entry.begin(), entry.end());
  return true;
}

// Sorted on the whole entry, so that equal keys follow the record number's bytes.
FileScan RecordScan::finish() const {
  FileScan out;
  out.entries = entries_;
  base::SORTRECS(out.entries, entry_length_, 1, entry_length_, indexed_);
  out.deleted_list = base::le16(deleted_.size());
  for (int record : deleted_) out.deleted_list += base::le16(record);
  out.indexed = indexed_;
  out.deleted = static_cast<int>(deleted_.size());
  out.left_out = left_out_;
  return out;
}

}  // namespace db
