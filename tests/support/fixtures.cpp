// Data-file fixtures: record, index, deleted-record, KS.INI and help files from field
// values, encoded here independently of the record code.
#include "support/fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "db/index.h"
#include "db/loadspec.h"
#include "db/specs.h"
#include "shell/startup.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// Checks the field number against the table first, so a wrong number throws std::invalid_argument
// instead of reading past the last row.
const db::FieldRow& field_row(int file, int field) {
  const auto& fields = db::file_table(file).fields;
  if (field < 0 || field >= static_cast<int>(fields.size())) {
    throw std::invalid_argument("no field " + std::to_string(field));
  }
  return fields[field];
}

// Emits the low byte first and drops whatever lies above `count` bytes: 300 (0x012C) with count 2
// gives 2C 01.
std::string le(std::uint64_t value, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

// Walks from the last byte to the first, so 2C 01 becomes 1, then 1 * 256 + 0x2C = 300. The
// unsigned cast keeps bytes from 0x80 up from spreading sign bits over the higher bytes.
std::uint64_t from_le(std::string_view bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

// Cuts or blank-fills to exactly `length` bytes. It also serves binary values, whose fill is
// blanks too, not zeros.
std::string padded(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, length));
  out.resize(length, ' ');
  return out;
}

// Index order: whole entries compared as signed bytes.
bool signed_less(const std::string& a, const std::string& b) {
  // The explicit cast is needed because std::string's own comparison treats bytes as unsigned.
  // Here 0x80 to 0xFF sort before 0x00 to 0x7F.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<signed char>(x) < static_cast<signed char>(y);
  });
}

// The key layout a reindex builds: field, then the separator after it.
struct KeyPart {
  int field;
  const char* separator;
};
const std::vector<KeyPart>& key_parts(int file) {
  // The row position is the file number, so rows must stay in file order. Row 1 reads as field 0,
  // ":", field 1, ":", field 2, "-", field 3, ":", field 4.
  static const std::vector<std::vector<KeyPart>> kParts = {
      {{0, ""}},
      {{0, ":"}, {1, ":"}, {2, "-"}, {3, ":"}, {4, ""}},
      {{0, ":"}, {2, ":"}, {1, ":"}, {3, ":"}, {4, ""}},
      {{4, ":"}, {0, ":"}, {10, ":"}, {8, ":"}, {9, ":"}, {5, ""}},
      {{18, ":"}, {0, ":"}, {21, ":"}, {22, ":"}, {6, ""}},
      {{0, ""}},
  };
  return kParts.at(static_cast<std::size_t>(file));
}

int default_max(int file) { return db::file_table(file).default_max; }

// A folder removed entry by entry: what cannot go (on Windows a file still open) stays
// and the rest goes. The library's remove_all never returns there when a file in a
// folder below is open.
void remove_tree(const fs::path& path) {
  // symlink_status does not follow links, so a link to a folder is removed itself and its target
  // is not entered.
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) {
    // The entries are collected before anything is removed, so the folder does not change under
    // the iterator.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(it->path());
    for (const fs::path& entry : entries) remove_tree(entry);
  }
  // Failure goes into `ec` and is dropped, since this runs from a destructor, which must not
  // throw.
  fs::remove(path, ec);
}

}  // namespace

TempDir::TempDir() {
#if defined(_WIN32)
  // A new folder under a name no other test has taken.
  std::random_device random;
  // create_directory returns false for a name that already exists, which leaves path_ empty and
  // leads to another try, up to 100.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path candidate = fs::temp_directory_path() /
                               ("kestrel-test-" + std::to_string(random()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) path_ = candidate.string();
  }
  if (path_.empty()) throw std::runtime_error("no temporary folder could be made");
#else
  std::string pattern = (fs::temp_directory_path() / "kestrel-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer it is given, so `pattern` must be writable and holds
  // the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() { remove_tree(path_); }

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

// Blanks the whole record, then zeroes the fields whose type is kTypeDate or above. Left blank, a
// 16-bit number would read as 0x2020, which is 8224, and a date would not count as missing.
Record::Record(int file)
    : file_(file), bytes_(static_cast<std::size_t>(db::record_length(file)), ' ') {
  for (const db::FieldRow& f : db::file_table(file).fields) {
    if (f.type >= state::kTypeDate)
      bytes_.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length),
                     std::string(static_cast<std::size_t>(f.length), '\0'));
  }
}

Record& Record::set(int field, std::string_view text) {
  const db::FieldRow& f = field_row(file_, field);
  switch (f.type) {
    case state::kTypeText:
    case state::kTypeName: return raw(field, text);
    case state::kTypeDate:
    case state::kTypeStamp: return raw(field, stored_date(text));
    default: throw std::invalid_argument("field " + std::to_string(field) + " is numeric");
  }
}

Record& Record::set(std::string_view label, std::string_view text) {
  return set(field_number(file_, label), text);
}

Record& Record::set(int field, double value) {
  const db::FieldRow& f = field_row(file_, field);
  switch (f.type) {
    case state::kTypeMoney:
    case state::kTypeDecimal:
    case state::kTypeComputed: return raw(field, le(std::bit_cast<std::uint64_t>(value), 8));
    case state::kTypeInteger:
    case state::kTypeWhole:
      // Going through int drops the fraction and then wraps a negative number into 16 bits: -1 is
      // stored as FF FF, which FieldReader::integer turns back into -1.
      return raw(field, le(static_cast<std::uint16_t>(static_cast<int>(value)), 2));
    default: throw std::invalid_argument("field " + std::to_string(field) + " is not numeric");
  }
}

Record& Record::set(std::string_view label, double value) {
  return set(field_number(file_, label), value);
}

// The replacement is exactly as long as the field, so the record keeps its length and the offsets
// of the fields after it stay right.
Record& Record::raw(int field, std::string_view bytes) {
  const db::FieldRow& f = field_row(file_, field);
  bytes_.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length),
                 padded(bytes, static_cast<std::size_t>(f.length)));
  return *this;
}

Record& Record::deleted() {
  // Call this after the fields are set: a later set() on a field covering the first two bytes
  // would overwrite the mark that live() and write() look for.
  bytes_.replace(0, 2, "*D");
  return *this;
}

// Compares without the last two characters of the table's label and returns the first match, so a
// later field with the same label is reachable by number only.
int field_number(int file, std::string_view label) {
  const auto& fields = db::file_table(file).fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string_view l = fields[i].label;
    if (l.substr(0, l.size() - 2) == label) return static_cast<int>(i);
  }
  throw std::invalid_argument("no field " + std::string(label));
}

std::string stored_date(std::string_view mmddyy) {
  if (mmddyy.empty()) return std::string(3, '\0');
  if (mmddyy.size() != 8) throw std::invalid_argument("date not MM/DD/YY: " + std::string(mmddyy));
  auto two = [&](std::size_t at) {
    return static_cast<char>(std::stoi(std::string(mmddyy.substr(at, 2))));
  };
  // The stored order is year, month, day: "07/31/95" becomes the bytes 95, 7, 31. The separators
  // are skipped unchecked, while a part that does not start with a number makes std::stoi throw.
  return std::string{two(6), two(0), two(3)};
}

DataSet::DataSet(std::string dir) : dir_(std::move(dir)), charter_(state::CHARTER) {
  charter_.set(db::field::kCharterName, "TEST CHARTER");
  // Indexing creates an empty list for each file, which the const methods live() and next() need
  // because they look files up with at().
  for (int f = state::LEAGUE; f < state::kFileCount; ++f) records_[f];
}

Record& DataSet::add(int file) {
  if (file < state::LEAGUE || file >= state::kFileCount) throw std::invalid_argument("file 1..5");
  // Adding at the end of a deque leaves references to earlier records valid, which a vector would
  // not.
  return records_[file].emplace_back(file);
}

int DataSet::max_records(int file) const {
  if (file == state::LEAGUE) return 16;
  auto it = mx_.find(file);
  return it == mx_.end() ? default_max(file) : it->second;
}

// Uses the same test as write(), so the NT counter equals the number of entries put in the index.
// A record whose first two bytes were left blank does not count as live.
int DataSet::live(int file) const {
  const auto& list = records_.at(file);
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const Record& r) {
    std::string_view head(r.bytes().data(), 2);
    return head != "*D" && head != "  ";
  }));
}

void DataSet::write(const Options& options) {
  using namespace db::field;
  // The counters are set on every write, replacing values a test gave these charter fields
  // beforehand.
  auto counter = [this](int field, int value) { charter_.set(field, value); };
  counter(kCharterNtPl, live(state::PLAYER));
  counter(kCharterNxPl, next(state::PLAYER));
  counter(kCharterNtAd, live(state::ADULTS));
  counter(kCharterNxAd, next(state::ADULTS));
  counter(kCharterNtTm, live(state::TEAMS));
  counter(kCharterNxTm, next(state::TEAMS));
  counter(kCharterNtLg, live(state::LEAGUE));
  counter(kCharterNxLg, next(state::LEAGUE));
  counter(kCharterNtSp, live(state::SPONSORS));
  counter(kCharterNxSp, next(state::SPONSORS));
  counter(kCharterIxPl, 1);
  counter(kCharterIxLg, 1);
  counter(kCharterMxPl, max_records(state::PLAYER));
  counter(kCharterMxAd, max_records(state::ADULTS));
  counter(kCharterMxTm, max_records(state::TEAMS));
  counter(kCharterMxSp, max_records(state::SPONSORS));
  write_file(dir_ + "/CHARTER.DBR", charter_.bytes());

  for (int f = state::LEAGUE; f < state::kFileCount; ++f) {
    std::string name(db::file_name(f));
    // The blank record 1 comes first in the file, before the added ones.
    std::string bytes = Record(f).bytes();
    std::vector<std::pair<std::string, int>> entries;
    std::vector<int> gone;
    // Added records start at 2, in step with next(): three of them take numbers 2, 3 and 4, and
    // next() gives 5.
    int r = 2;
    for (const Record& rec : records_[f]) {
      bytes += rec.bytes();
      std::string_view head(rec.bytes().data(), 2);
      if (head == "*D" || head == "  ") {
        gone.push_back(r);
      } else {
        entries.emplace_back(expected_key(rec), r);
      }
      ++r;
    }
    write_file(dir_ + "/" + name + ".DBR", bytes);
    if (options.index)
      write_file(dir_ + "/" + name + ".DBI", index_bytes(f, entries, max_records(f)));
    if (options.deleted) write_file(dir_ + "/" + name + ".DEL", del_bytes(gone));
  }
}

// Joins the raw field bytes, padding blanks included, so the keys of one file all have the same
// length and their parts line up when sorted.
std::string expected_key(const Record& record) {
  std::string key;
  for (const KeyPart& part : key_parts(record.file())) {
    const db::FieldRow& f = field_row(record.file(), part.field);
    key += record.bytes().substr(static_cast<std::size_t>(f.offset),
                                 static_cast<std::size_t>(f.length));
    key += part.separator;
  }
  return key;
}

std::string index_bytes(int file, std::vector<std::pair<std::string, int>> entries, int max_records,
                        char filler) {
  // The entry length includes the two bytes of the record number. Keys are cut or padded to the
  // rest, so the number always sits at the end of the entry.
  const std::size_t length = static_cast<std::size_t>(db::file_table(file).entry_length);
  std::vector<std::string> list;
  for (auto& [key, record] : entries)
    list.push_back(padded(key, length - 2) + le(static_cast<std::uint16_t>(record), 2));
  // The record number is already attached here, so equal keys are ordered by its bytes, low byte
  // first and signed: record 128 (80 00) comes before record 2 (02 00).
  std::sort(list.begin(), list.end(), signed_less);
  std::string out;
  for (const std::string& e : list) out += e;
  // This resize also cuts: entries beyond max_records are dropped after sorting.
  out.resize(length * static_cast<std::size_t>(max_records), filler);
  return out;
}

// The count goes in front of the numbers: {3, 7} becomes 02 00 03 00 07 00.
std::string del_bytes(const std::vector<int>& records) {
  std::string out = le(records.size(), 2);
  for (int r : records) out += le(static_cast<std::uint16_t>(r), 2);
  return out;
}

std::string ks_ini_bytes(const KsIni& ini) {
  std::string out = padded(ini.data_dir, 20) + padded(ini.printer_device, 15);
  // Exactly ten texts are written, with blanks for missing ones and any extra ignored. That keeps
  // the size at 20 + 15 + 10 * 26 + 3 * 2 = 301 bytes.
  for (std::size_t i = 0; i < 10; ++i) out += padded(i < ini.texts.size() ? ini.texts[i] : "", 26);
  out += le(static_cast<std::uint16_t>(ini.number), 2);
  out += le(static_cast<std::uint16_t>(ini.fg), 2);
  out += le(static_cast<std::uint16_t>(ini.bg), 2);
  return out;
}

std::string help_bytes(const std::vector<HelpTopic>& topics) {
  constexpr std::size_t kLine = 56;
  std::string out = padded(le(topics.size(), 2), kLine);
  // Buffer record n + 1 follows the directory (shown as the last list row): blank.
  int first = static_cast<int>(topics.size()) + 2;
  std::string lines;
  for (const HelpTopic& t : topics) {
    out += padded(padded(t.name, 20) + le(static_cast<std::uint16_t>(first), 2) +
                      le(static_cast<std::uint16_t>(t.lines.size() + 1), 2),
                  kLine);
    for (const std::string& l : t.lines) lines += padded(l, kLine);
    first += static_cast<int>(t.lines.size());
  }
  out += std::string(kLine, ' ');
  return out + lines;
}

void write_file(const std::string& path, std::string_view bytes) {
  // Binary mode matters on Windows, where text mode would expand any 0x0A byte inside a record or
  // index.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  // For an empty file this sets only the failbit of `s`, and str() still returns an empty string.
  s << in.rdbuf();
  return s.str();
}

std::string record_bytes(const std::string& dir, int file, int record) {
  std::string all = read_file(dir + "/" + std::string(db::file_name(file)) + ".DBR");
  std::size_t length = static_cast<std::size_t>(db::record_length(file));
  std::size_t at = static_cast<std::size_t>(record - 1) * length;
  // Records count from 1. The check avoids the exception substr throws for a start past the end,
  // and a record cut off by the end of the file is filled with blanks.
  std::string out = at < all.size() ? all.substr(at, length) : std::string();
  out.resize(length, ' ');
  return out;
}

std::string FieldReader::raw(int field) const {
  const db::FieldRow& f = field_row(file_, field);
  return bytes_.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length));
}

std::string FieldReader::text(int field) const {
  std::string t = raw(field);
  // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

std::string FieldReader::date(int field) const {
  std::string b = raw(field);
  if (b == std::string(3, '\0')) return "";
  char out[16];
  // Puts the stored year, month, day back into month, day, year: bytes 95, 7, 31 give "07/31/95".
  std::snprintf(out, sizeof out, "%02d/%02d/%02d", static_cast<unsigned char>(b[1]),
                static_cast<unsigned char>(b[2]), static_cast<unsigned char>(b[0]));
  return out;
}

// Meant for numeric fields only: every type other than the two integer ones is taken as the bits
// of a double.
double FieldReader::number(int field) const {
  int type = field_row(file_, field).type;
  if (type == state::kTypeInteger || type == state::kTypeWhole) return integer(field);
  return std::bit_cast<double>(from_le(raw(field)));
}

int FieldReader::integer(int field) const { return static_cast<std::int16_t>(from_le(raw(field))); }

FieldReader read_record(const std::string& dir, int file, int record) {
  return FieldReader(file, record_bytes(dir, file, record));
}

std::vector<IndexEntry> read_index(const std::string& dir, int file, int count) {
  std::string all = read_file(dir + "/" + std::string(db::file_name(file)) + ".DBI");
  std::size_t length = static_cast<std::size_t>(db::file_table(file).entry_length);
  std::vector<IndexEntry> out;
  // Stops at `count` or at the last whole entry, so a short file yields fewer entries instead of
  // an error.
  for (int i = 0; i < count && (i + 1) * length <= all.size(); ++i) {
    std::string e = all.substr(i * length, length);
    out.push_back({e.substr(0, length - 2), static_cast<int>(from_le(e.substr(length - 2)))});
  }
  return out;
}

// The leading count is returned as element 0: a file listing records 3 and 7 reads as {2, 3, 7}.
// An odd last byte is ignored.
std::vector<int> read_del(const std::string& dir, int file) {
  std::string all = read_file(dir + "/" + std::string(db::file_name(file)) + ".DEL");
  std::vector<int> out;
  for (std::size_t i = 0; i + 1 < all.size(); i += 2)
    out.push_back(static_cast<int>(from_le(all.substr(i, 2))));
  return out;
}

void open_data_set(state::SharedState& s, const std::string& dir) {
  s.data_dir = dir + "\\";
  // Same byte order as stored_date: year, month, day.
  s.edit_stamp = std::string{96, 1, 2};
  shell::open_charter(s);
  for (int f = state::LEAGUE; f < state::kFileCount; ++f) db::LOADSPEC(s, f, s.data_dir);
}

void make_current(state::SharedState& s, int file) {
  // SELECTFILE receives nothing but the shared state, so the file number and channel must be in it
  // before the call.
  s.file = file;
  s.channel = file + 1;
  db::SELECTFILE(s);
}

}  // namespace testing_support
