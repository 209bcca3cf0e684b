#pragma once
// Data-file fixtures for tests: a temporary data directory and writers for record,
// index, deleted-record, KS.INI and help files built from field values, with readers
// to check the files afterwards. The byte encoding here is the fixture's own (from
// the field tables only), so tests do not check the record code against itself.
//
// Making a data set:
//
//   testing_support::TempDir dir;                       // removed with its files
//   testing_support::DataSet data(dir.path());
//   data.charter().set(db::field::kCharterAgeCutoff, "07/31/95");
//   data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("DUES", 45.0)
//                          .set(db::field::kPlayerDob, "03/15/86");
//   data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();  // "*D" in front
//   data.add(state::TEAMS).set("NAME", "CUBS").set("WON", 3);
//   data.write();   // all six .DBR files, CHARTER with counters; .DBI and .DEL files
//                   // as a reindex would leave them (see DataSet::Options)
//
//   state::SharedState s;
//   testing_support::open_data_set(s, dir.path());      // as the calling program would
//
// Counters written into the charter: NT = live records added, NX = records added + 2,
// IX 1, MX = the file's default unless set with DataSet::max_records. Record 1 of the
// five other files is a blank record.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "state/shared_state.h"

namespace testing_support {

// A fresh directory under the system's temporary directory, removed with everything
// in it when the object goes. path() has no trailing separator; data_dir() is the
// path as the shared state holds a data directory (ending with "\").
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string data_dir() const { return path_ + "\\"; }
  // path() + "/" + name.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

// One record of a file built from field values. Fields are named by number or by
// label without the ": " (the first field of that label: "NAME", "DUES", "WON").
// A new record has blank texts, zero numbers and no dates (three zero bytes).
class Record {
 public:
  explicit Record(int file);

  // Types 1 and 2: the text, blank-padded or cut. Types 3 and 9: "MM/DD/YY", or ""
  // for no date. Numeric types: throws std::invalid_argument.
  Record& set(int field, std::string_view text);
  Record& set(std::string_view label, std::string_view text);
  Record& set(int field, const char* text) { return set(field, std::string_view(text)); }
  Record& set(std::string_view label, const char* text) {
    return set(label, std::string_view(text));
  }
  // Types 4..8: the number (7 and 8 stored as 16-bit integers); other types throw.
  Record& set(int field, double value);
  Record& set(std::string_view label, double value);
  Record& set(int field, int value) { return set(field, static_cast<double>(value)); }
  Record& set(std::string_view label, int value) { return set(label, static_cast<double>(value)); }
  // Raw bytes of a field (cut or blank-padded to its length).
  Record& raw(int field, std::string_view bytes);
  // Marks the record deleted: "*D" over the first two bytes.
  Record& deleted();

  int file() const { return file_; }
  const std::string& bytes() const { return bytes_; }

 private:
  int file_;
  std::string bytes_;
};

// Field number of a label (without ": ") in a file; throws std::invalid_argument.
int field_number(int file, std::string_view label);

// Stored-date bytes of "MM/DD/YY" ("" gives three zero bytes).
std::string stored_date(std::string_view mmddyy);

// A whole data set: the charter record and the records of the five other files.
class DataSet {
 public:
  explicit DataSet(std::string dir);

  struct Options {
    bool index = true;    // write .DBI files of MX entries (sorted entries 1..NT, the
                          // rest zero bytes) as a reindex builds them
    bool deleted = true;  // write .DEL files listing the deleted records
  };

  Record& charter() { return charter_; }
  // Appends a record to file 1..5; records are numbered from 2 in the order added.
  // The reference stays valid while the data set lives.
  Record& add(int file);
  std::deque<Record>& records(int file) { return records_[file]; }
  // Capacity written into the charter (MX) for file 2..5; LEAGUE is always 16.
  void max_records(int file, int mx) { mx_[file] = mx; }
  int max_records(int file) const;
  // Live records, next-record number of a file.
  int live(int file) const;
  int next(int file) const { return static_cast<int>(records_.at(file).size()) + 2; }

  // Writes every file into the directory; the charter gets the counters.
  void write() { write(Options{}); }
  void write(const Options& options);

 private:
  std::string dir_;
  Record charter_;
  std::map<int, std::deque<Record>> records_;
  std::map<int, int> mx_;
};

// The entry key of a record as a reindex builds it (field texts and ":" separators).
std::string expected_key(const Record& record);

// Index file bytes: the entries (key + 16-bit record number) sorted by signed bytes,
// padded with `filler` bytes to max_records entries.
std::string index_bytes(int file, std::vector<std::pair<std::string, int>> entries, int max_records,
                        char filler = '\0');

// .DEL bytes: the count and the record numbers as 16-bit little-endian integers.
std::string del_bytes(const std::vector<int>& records);

// The configuration file's 301 bytes.
struct KsIni {
  std::string data_dir;
  std::string printer_device;
  std::vector<std::string> texts;  // texts 3..12 in file order (printer start is text 6)
  int number = 0;
  int fg = 0;
  int bg = 0;
};
std::string ks_ini_bytes(const KsIni& ini);

// A help file: topics with their text lines (each line blank-padded/cut to 56).
struct HelpTopic {
  std::string name;
  std::vector<std::string> lines;
};
std::string help_bytes(const std::vector<HelpTopic>& topics);

// Whole files.
void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);

// Record r of a record file (blanks past its end), and its fields decoded.
std::string record_bytes(const std::string& dir, int file, int record);
class FieldReader {
 public:
  FieldReader(int file, std::string bytes) : file_(file), bytes_(std::move(bytes)) {}
  std::string raw(int field) const;
  std::string text(int field) const;  // raw, trailing blanks removed
  std::string date(int field) const;  // "MM/DD/YY", "" for no date
  double number(int field) const;     // types 4..6 as double, 7 and 8 as integer
  int integer(int field) const;       // types 7 and 8
  const std::string& bytes() const { return bytes_; }

 private:
  int file_;
  std::string bytes_;
};
FieldReader read_record(const std::string& dir, int file, int record);

// Entries 1..count of an index file: key and record number.
struct IndexEntry {
  std::string key;
  int record = 0;
  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};
std::vector<IndexEntry> read_index(const std::string& dir, int file, int count);

// Every 2-byte record of a .DEL file.
std::vector<int> read_del(const std::string& dir, int file);

// Fills the shared state as the calling program hands it over: data directory, edit
// stamp 01/02/96, the charter and the six record files open (OPENCHARTER, LOADSPEC).
void open_data_set(state::SharedState& s, const std::string& dir);

// Makes `file` the current file as the main menu does before a global edit: the file
// number, its channel, and its index loaded with SELECTFILE.
void make_current(state::SharedState& s, int file);

}  // namespace testing_support
