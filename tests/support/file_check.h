#pragma once
// What a data directory may hold after an interrupted run: every record of a record
// file its old bytes or one of the versions the program writes whole, every index and
// deleted-record list its old file or one the program wrote, and no other file.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/fault_fs.h"

namespace testing_support {

// File name -> bytes of every regular file in a directory (a file larger than 64 MB as
// its size).
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& dir);
// The suite's data files of a directory only: the record, index and deleted-record
// files, without the log, the lock and the backups a writing run leaves beside them.
Snapshot data_snapshot(const std::string& dir);

// Each file of `wanted` is in `got` with the same bytes (where they first differ said
// otherwise), and `got` holds no other.
void expect_same_files(const Snapshot& got, const Snapshot& wanted);

// Today as an edit stamp shows it: MM/DD/YY.
std::string today_text();

class Expectation {
 public:
  explicit Expectation(Snapshot old_files) : old_(std::move(old_files)) {}

  // The files as a finished run left them: each changed record and file is one more
  // allowed version.
  void allow(const Snapshot& finished);
  // Every whole record write and every file renamed into place that a run made.
  void allow(const FaultFileSystem& recorded);

  // What is wrong with the directory, one line each; empty when nothing is. With
  // `copies_may_stay` a new copy that could not be removed (every call failing) is
  // not counted: the next replacement of that file removes it.
  std::vector<std::string> damage(const std::string& dir, bool copies_may_stay = false) const;

  const Snapshot& old_files() const { return old_; }

 private:
  std::string record_damage(const std::string& name, const std::string& now) const;

  Snapshot old_;
  std::map<std::string, std::map<long, std::set<std::string>>> records_;  // by record index
  std::map<std::string, std::set<std::string>> files_;
};

// The file number of a record file name ("PLAYER.DBR"), or -1.
int record_file_number(const std::string& name);

}  // namespace testing_support
