#pragma once
// The records of a data folder read without opening anything for writing: the record
// files as they are, and the next-record numbers of the charter record.

#include <array>
#include <memory>
#include <string>

#include "state/file_spec.h"

namespace db {

class RecordReader {
 public:
  // The data folder is a host path.
  explicit RecordReader(std::string data_dir);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // "" when the file (and for any file, the charter record) can be read, else why not.
  std::string open(int file);

  // Whole records in the opened file.
  int places(int file) const;
  // The charter's next-record number of an opened file (0 there counts as 2).
  int next_record(int file) const;
  // Record `place` (1-based) of an opened file; "" when it cannot be read.
  std::string read(int file, int place) const;

  // Why record `record` (as the screens number records; the charter's is 0) is no data
  // record in use, or "" when it is one. The file must be open.
  std::string not_live(int file, int record) const;

  // The record file's host path.
  std::string path(int file) const;

 private:
  struct Opened;
  std::string data_dir_;
  std::array<std::unique_ptr<Opened>, state::kFileCount> files_;
  std::array<int, state::kFileCount> next_{};
};

}  // namespace db
