// kestrel-check run as a program on the sample data set, sound and with faults planted
// in its bytes; the JSON report read back with a parser of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "db/backup.h"
#include "db/specs.h"
#include "selection/sort_selection.h"
#include "support/fixtures.h"
#include "support/run_program.h"

namespace {

using testing_support::field_number;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// A JSON value, as far as the report uses JSON.
struct Json {
  // `type` says which of the other members holds the value; the rest keep their defaults.
  enum Type { Null, Bool, Number, String, Array, Object } type = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;
  // at() throws when the key is absent, so a report without an expected member fails the test and
  // does not read as an empty value.
  const Json& operator[](const std::string& key) const { return members.at(key); }
};

// A recursive-descent parser: value() handles one value of whatever kind and calls itself for
// array elements and object members. It is strict about the parts of JSON that the report uses,
// and rejects some that JSON would allow. Errors become test failures, so a caller need not look
// at failed() for them to count.
class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : s_(text) {}
  Json document() {
    Json v = value();
    blanks();
    // Without this check, a complete value followed by stray output would pass as a sound report.
    if (i_ != s_.size()) fail("text after the value");
    return v;
  }
  bool failed() const { return failed_; }

 private:
  void fail(const char* what) {
    if (!failed_) ADD_FAILURE() << "JSON: " << what << " at " << i_;
    failed_ = true;
    // Moving to the end makes the loops that are still running stop, since no further character
    // matches. Only the first error is reported; later ones would merely follow from it.
    i_ = s_.size();
  }
  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r'))
      ++i_;
  }
  bool take(char c) {
    blanks();
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail("unexpected character");
  }
  bool word(const std::string& w) {
    // Neither blanks before the word nor characters after it are looked at here. value() has
    // already skipped the blanks, and something like "truex" fails when the caller meets the x.
    if (s_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }
  std::string string() {
    expect('"');
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      // JSON does not allow raw control characters inside a string; they have to be escaped.
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      // A backslash as the last character ends the loop, and the expect below reports the unclosed
      // string.
      if (i_ >= s_.size()) break;
      char e = s_[i_++];
      if (e == 'u' && i_ + 4 <= s_.size()) {
        const int code = std::stoi(s_.substr(i_, 4), nullptr, 16);
        i_ += 4;
        // Characters beyond ASCII are to appear in the report as plain UTF-8, so an escape for one
        // counts as an error.
        if (code >= 0x80) fail("escape beyond ASCII");
        out.push_back(static_cast<char>(code));
      } else if (e == '"' || e == '\\' || e == '/') {
        out.push_back(e);
      } else {
        fail("unknown escape");
      }
    }
    expect('"');
    return out;
  }
  Json value() {
    blanks();
    Json v;
    if (i_ >= s_.size()) {
      fail("missing value");
    } else if (s_[i_] == '{') {
      v.type = Json::Object;
      ++i_;
      // The empty object needs its own test, because the loop below expects at least one member.
      // The array branch does the same.
      if (take('}')) return v;
      do {
        std::string key = string();
        expect(':');
        // If a key appears twice, the later value replaces the earlier one.
        v.members[key] = value();
      } while (take(','));
      expect('}');
    } else if (s_[i_] == '[') {
      v.type = Json::Array;
      ++i_;
      if (take(']')) return v;
      do v.items.push_back(value());
      while (take(','));
      expect(']');
    } else if (s_[i_] == '"') {
      v.type = Json::String;
      v.text = string();
    } else if (word("true") || word("false")) {
      v.type = Json::Bool;
      // word() has already moved past the text, so the last two letters decide: "true" ends in
      // "ue" and "false" in "se".
      v.boolean = s_[i_ - 1] == 'e' && s_[i_ - 2] == 'u';
    } else if (word("null")) {
      v.type = Json::Null;
    } else {
      std::size_t used = 0;
      v.type = Json::Number;
      // `used` receives the number of characters that belong to the number. Text that begins no
      // number makes stod throw.
      v.number = std::stod(s_.substr(i_), &used);
      i_ += used;
    }
    return v;
  }

  // Only a reference is kept, so the parsed text must outlive the parser.
  const std::string& s_;
  std::size_t i_ = 0;
  bool failed_ = false;
};

// One finding as the report names it; "" and 0 stand for null.
using Found = std::tuple<std::string, std::string, int, std::string, std::string, std::string>;

std::string text_or_empty(const Json& v) { return v.type == Json::String ? v.text : ""; }

// Turns the findings into tuples that can be compared as a whole. They are sorted, so tests do not
// depend on the order in which the program reports them.
std::vector<Found> findings_of(const Json& report) {
  std::vector<Found> out;
  for (const Json& f : report["findings"].items) {
    const Json& record = f["record"];
    out.emplace_back(f["kind"].text, f["file"].text,
                     record.type == Json::Number ? static_cast<int>(record.number) : 0,
                     text_or_empty(f["field"]), text_or_empty(f["value"]), f["remedy"].text);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Checked {
  int status = -1;
  Json report;
};

// Well-formed UTF-8 throughout: no stray continuation bytes, overlong forms, surrogates
// or code points past U+10FFFF.
bool well_formed_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte fixes the length of the sequence, and 0 means that it cannot start one. 0x80
    // to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms.
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The shift leaves just the payload bits of the lead byte: the mask is 0x1F for two bytes,
    // 0x0F for three and 0x07 for four.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits. E2 80 A2 goes from 0x2 to 0x80 and then to 0x2022.
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs a sequence of the given length, indexed by that length. A
    // smaller code is an overlong form: E0 80 80 decodes to 0, which is below 0x800.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

// Runs the program in JSON mode and returns its exit status with the parsed report. The encoding
// is tested separately because the parser copies bytes beyond ASCII without looking at them.
Checked check(const std::string& dir) {
  const testing_support::Outcome r = testing_support::run_program(CHECK_PROGRAM, {"--json", dir});
  Checked c;
  c.status = r.status;
  EXPECT_TRUE(well_formed_utf8(r.out)) << r.out;
  JsonParser parser(r.out);
  c.report = parser.document();
  EXPECT_FALSE(parser.failed()) << r.out;
  return c;
}

// Low byte first, as the data files store 16-bit numbers: 3000 is 0x0BB8 and becomes B8 0B.
std::string le16(int n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}

// A stored date, in the order year, month, day. The values are not checked, so tests can build
// dates that do not exist.
std::string date(int yy, int mm, int dd) {
  return {static_cast<char>(yy), static_cast<char>(mm), static_cast<char>(dd)};
}

// The sample data set, made once and copied for each test.
class CheckSample : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // Held by pointer so that the folder can be deleted when the suite ends and does not wait for
    // the program to exit.
    sample_ = new TempDir;
    ASSERT_EQ(testing_support::run_program(SAMPLE_PROGRAM, {sample_->file("DATA")}).status, 0);
  }
  static void TearDownTestSuite() {
    delete sample_;
    sample_ = nullptr;
  }
  void SetUp() override {
    // Tests damage only this copy, so the shared sample stays as it was made for the tests that
    // follow.
    std::filesystem::copy(sample_->file("DATA"), dir.file("DATA"),
                          std::filesystem::copy_options::recursive);
  }
  void TestBody() override {}

  std::string data() const { return dir.file("DATA"); }
  std::string path(int file, const char* ext) const {
    return data() + "/" + std::string(db::file_name(file)) + ext;
  }
  // Bytes of a file, from `at` on, replaced.
  void patch(const std::string& file, std::size_t at, const std::string& bytes) const {
    // Overwrites in place: as long as the new bytes end within the file, its length does not
    // change. A fault in the content is therefore not also a fault in the size.
    std::string all = read_file(file);
    all.replace(at, bytes.size(), bytes);
    write_file(file, all);
  }
  // Byte position of a field in a record file. Records count from 1 and stand one after another
  // with no header, so record 3 begins after two record lengths.
  static std::size_t field_at(int file, int record, int field) {
    return static_cast<std::size_t>(record - 1) *
               static_cast<std::size_t>(db::record_length(file)) +
           static_cast<std::size_t>(
               db::file_table(file).fields[static_cast<std::size_t>(field)].offset);
  }
  // Changes the record file only. The index keeps its old key, which matters for fields that are
  // part of the key. Bytes shorter than the field leave the rest of it as it was.
  void patch_field(int file, int record, const char* label, const std::string& bytes) const {
    patch(path(file, ".DBR"), field_at(file, record, field_number(file, label)), bytes);
  }
  std::string text(int file, int record, const char* label) const {
    return testing_support::read_record(data(), file, record).text(field_number(file, label));
  }
  // A charter field's bytes replaced.
  void patch_charter(int field, const std::string& bytes) const {
    // The charter file is read as a single record, so the record number is fixed at 1.
    patch(path(state::CHARTER, ".DBR"), field_at(state::CHARTER, 1, field), bytes);
  }
  // The key, without its padding, of the index entry that names the record.
  std::string stored_key(int file, int record) const {
    const std::string index = read_file(path(file, ".DBI"));
    const std::size_t length = static_cast<std::size_t>(db::file_table(file).entry_length);
    for (std::size_t at = 0; at + length <= index.size(); at += length) {
      const std::string entry = index.substr(at, length);
      // An entry is the key followed by two bytes of record number, low byte first.
      if (entry.substr(length - 2) == le16(record)) {
        std::string key = entry.substr(0, length - 2);
        // For a key of nothing but blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // the whole key is erased.
        return key.erase(key.find_last_not_of(' ') + 1);
      }
    }
    return "";
  }

  TempDir dir;
  static TempDir* sample_;
};

TempDir* CheckSample::sample_ = nullptr;

TEST_F(CheckSample, SoundSampleSetHasNoFindings) {
  const Checked c = check(data());
  EXPECT_EQ(c.status, 0);
  EXPECT_TRUE(c.report["sound"].boolean);
  EXPECT_EQ(c.report["format"].number, 1);
  EXPECT_EQ(c.report["folder"].text, data());
  EXPECT_TRUE(c.report["findings"].items.empty());
  EXPECT_TRUE(c.report["summary"].members.empty());
  EXPECT_TRUE(c.report["left_out"].items.empty());
  const auto text = testing_support::run_program(CHECK_PROGRAM, {data()});
  EXPECT_EQ(text.status, 0);
  // The complete output is compared, so a sound folder gives these two lines and nothing else.
  EXPECT_EQ(text.out, "kestrel-check: " + data() + "\nsound: no problems found\n");
}

// A fault planted in the bytes, and exactly what the report must say of it.
struct Plant {
  // `plant` damages the test's copy of the data and returns the findings to expect. Both happen in
  // one function because many expected values are read from the files being changed. Record
  // numbers in the report are one less than the positions used with patch_field and in the index.
  const char* name;
  std::function<std::vector<Found>(const CheckSample&)> plant;
};

// CheckSample is already a gtest fixture, so the parameter comes from WithParamInterface and not
// from a second fixture base.
class PlantedFault : public CheckSample, public ::testing::WithParamInterface<Plant> {};

// Sample facts: PLAYER records 40, 151, 302 and 420 are deleted, ADULTS 77 and 133,
// SPONSORS 12; 40 teams; the age cut-off date is 07/31/96.
std::vector<Plant> plants() {
  using S = const CheckSample&;
  return {
      {"RecordFileCutShort",
       [](S t) {
         const std::string dbr = read_file(t.path(state::PLAYER, ".DBR"));
         write_file(t.path(state::PLAYER, ".DBR"), dbr.substr(0, dbr.size() - 10));
         // Counted from the size before the cut. The last record is the one left incomplete, and
         // the report calls it records - 1.
         const int records = static_cast<int>(dbr.size()) / db::record_length(state::PLAYER);
         return std::vector<Found>{
             {"record-file-cut", "PLAYER.DBR", records - 1, "", "", "restore-backup"}};
       }},
      {"DeletedListMissing",
       [](S t) {
         std::filesystem::remove(t.path(state::ADULTS, ".DEL"));
         return std::vector<Found>{{"file-missing", "ADULTS.DEL", 0, "", "", "reindex"}};
       }},
      {"IndexOfTheWrongSize",
       [](S t) {
         // One byte more means that the size no longer fits a whole number of entries.
         write_file(t.path(state::TEAMS, ".DBI"), read_file(t.path(state::TEAMS, ".DBI")) + "x");
         return std::vector<Found>{{"index-size", "TEAMS.DBI", 0, "", "", "reindex"}};
       }},
      {"LiveCountOffByOne",
       [](S t) {
         // The sample has 40 teams, all live, so a count of 41 is one too many.
         t.patch_charter(db::field::kCharterNtTm, le16(41));
         return std::vector<Found>{{"live-count", "CHARTER.DBR", 0, "NTTM", "41", "reindex"}};
       }},
      {"IndexOrderThatDoesNotExist",
       [](S t) {
         t.patch_charter(db::field::kCharterIxPl, le16(9));
         return std::vector<Found>{{"index-order", "CHARTER.DBR", 0, "IXPL", "9", "reindex"}};
       }},
      {"EditStampNoDate",
       [](S t) {
         // The report shows the impossible month 13 as it is stored.
         t.patch_charter(db::field::kCharterLastEdit, date(96, 13, 1));
         return std::vector<Found>{
             {"edit-stamp", "CHARTER.DBR", 0, "Last File Edit", "13/01/96", "reindex"}};
       }},
      {"CapacityBeyondTheIndexBuffer",
       [](S t) {
         t.patch_charter(db::field::kCharterMxSp, le16(3000));
         return std::vector<Found>{
             {"capacity", "CHARTER.DBR", 0, "MX-SP-ON-DISK", "3000", "restore-backup"}};
       }},
      {"NextRecordNumberBelowTwo",
       [](S t) {
         t.patch_charter(db::field::kCharterNxSp, le16(1));
         return std::vector<Found>{
             {"next-record", "CHARTER.DBR", 0, "NXSP", "1", "restore-backup"}};
       }},
      {"IndexKeyChanged",
       [](S t) {
         std::string index = read_file(t.path(state::PLAYER, ".DBI"));
         // The first PLAYER entry has its key in bytes 0 to 49 and its record number in bytes 50
         // and 51, so this changes one letter of the key.
         index[4] = 'Q';
         write_file(t.path(state::PLAYER, ".DBI"), index);
         const int record = static_cast<unsigned char>(index[50]) |
                            static_cast<unsigned char>(index[51]) << 8;
         // Taken after the change, because the report is to show the key as the index now has it.
         std::string key = index.substr(0, 50);
         key.erase(key.find_last_not_of(' ') + 1);
         return std::vector<Found>{{"index-key", "PLAYER.DBI", record - 1, "", key, "reindex"}};
       }},
      {"IndexEntriesSwapped",
       [](S t) {
         std::string index = read_file(t.path(state::TEAMS, ".DBI"));
         const std::string first = index.substr(0, 62);
         // TEAMS entries are 62 bytes long. The first two change places whole, so each key still
         // belongs to its record and only the order is wrong. The finding concerns the file, hence
         // no record number.
         index.replace(0, 62, index.substr(62, 62));
         index.replace(62, 62, first);
         write_file(t.path(state::TEAMS, ".DBI"), index);
         return std::vector<Found>{{"index-sort", "TEAMS.DBI", 0, "", "", "reindex"}};
       }},
      {"IndexEntryNamesADeletedRecord",
       [](S t) {
         std::string index = read_file(t.path(state::SPONSORS, ".DBI"));
         // Bytes 30 and 31 of the third 32-byte entry hold its record number. Only the low byte is
         // read, which is enough for a number below 256.
         const int was = static_cast<unsigned char>(index[2 * 32 + 30]);
         index.replace(2 * 32 + 30, 2, le16(12));
         write_file(t.path(state::SPONSORS, ".DBI"), index);
         // One change gives two findings: the entry now names the deleted record 12, and the
         // record it named before has no entry left.
         return std::vector<Found>{{"index-deleted", "SPONSORS.DBI", 11, "NAME",
                                    t.text(state::SPONSORS, 12, "NAME"), "reindex"},
                                   {"index-missing", "SPONSORS.DBI", was - 1, "NAME",
                                    t.text(state::SPONSORS, was, "NAME"), "reindex"}};
       }},
      {"IndexEntryRepeated",
       [](S t) {
         std::string index = read_file(t.path(state::TEAMS, ".DBI"));
         const int first = static_cast<unsigned char>(index[60]);
         const int second = static_cast<unsigned char>(index[62 + 60]);
         // The first entry overwrites the second, so one record is named twice and the other is no
         // longer named.
         index.replace(62, 62, index.substr(0, 62));
         write_file(t.path(state::TEAMS, ".DBI"), index);
         return std::vector<Found>{{"index-duplicate", "TEAMS.DBI", first - 1, "IDNO",
                                    t.text(state::TEAMS, first, "IDNO"), "reindex"},
                                   {"index-missing", "TEAMS.DBI", second - 1, "IDNO",
                                    t.text(state::TEAMS, second, "IDNO"), "reindex"}};
       }},
      {"DeletedListCountsMoreThanItHolds",
       [](S t) {
         // The file starts with a 16-bit count, followed by the record numbers. Record 12 is the
         // only deleted sponsor, so a count of 2 promises one more than is there.
         t.patch(t.path(state::SPONSORS, ".DEL"), 0, le16(2));
         return std::vector<Found>{{"deleted-list-size", "SPONSORS.DEL", 0, "", "", "reindex"}};
       }},
      {"DeletedListCountsTooFew",
       [](S t) {
         // Records 77 and 133 are deleted. With a count of 1 the second is no longer part of the
         // list, and it is reported as 132.
         t.patch(t.path(state::ADULTS, ".DEL"), 0, le16(1));
         return std::vector<Found>{{"deleted-list-missing", "ADULTS.DEL", 132, "", "", "reindex"}};
       }},
      {"DeletedListNamesALiveRecord",
       [](S t) {
         // Offset 2 is the first number after the count. It held 40, so now the live record 41 is
         // listed and the deleted record 40 is not.
         t.patch(t.path(state::PLAYER, ".DEL"), 2, le16(41));
         return std::vector<Found>{{"deleted-list-live", "PLAYER.DEL", 40, "NAME",
                                    t.text(state::PLAYER, 41, "NAME"), "reindex"},
                                   {"deleted-list-missing", "PLAYER.DEL", 39, "", "", "reindex"}};
       }},
      {"BirthDateNoCalendarDate",
       [](S t) {
         // Month and day are each within their usual range; only the calendar shows that there is
         // no February 30.
         t.patch_field(state::PLAYER, 5, "D.O.B", date(90, 2, 30));
         return std::vector<Found>{
             {"bad-date", "PLAYER.DBR", 4, "D.O.B", "02/30/90", "edit-record"}};
       }},
      {"NumberNotFinite",
       [](S t) {
         const double nan = std::numeric_limits<double>::quiet_NaN();
         // The AMOUNT field holds a double as its 8 bytes, so the bytes of the NaN go in
         // unchanged.
         t.patch_field(state::SPONSORS, 3, "AMOUNT",
                       std::string(reinterpret_cast<const char*>(&nan), 8));
         return std::vector<Found>{
             {"bad-number", "SPONSORS.DBR", 2, "AMOUNT", "%$NAN", "edit-record"}};
       }},
      {"ControlCodeInAText",
       [](S t) {
         // Read before the patch, which replaces only the first character. The report shows code 7
         // as a bullet, its picture in code page 437, followed by the rest of the address.
         std::string address = t.text(state::SPONSORS, 3, "ADRS1");
         t.patch_field(state::SPONSORS, 3, "ADRS1", "\x07");
         return std::vector<Found>{{"control-character", "SPONSORS.DBR", 2, "ADRS1",
                                    "\u2022" + address.substr(1), "edit-record"}};
       }},
      {"LeagueAgeAgainstTheBirthDate",
       [](S t) {
         const std::string age = t.text(state::PLAYER, 6, "LG.AGE");
         // The stored league age stays as it was and no longer fits the new birth date. The
         // finding therefore names LG.AGE with its old value.
         t.patch_field(state::PLAYER, 6, "D.O.B", date(70, 1, 1));  // 26 on the cut-off date
         return std::vector<Found>{{"league-age", "PLAYER.DBR", 5, "LG.AGE", age, "recalc-ages"}};
       }},
      {"BornAfterTheCutOff",
       [](S t) {
         // One day after the cut-off of 07/31/96. No league-age finding is expected beside this
         // one.
         t.patch_field(state::PLAYER, 7, "D.O.B", date(96, 8, 1));
         return std::vector<Found>{
             {"born-after-cutoff", "PLAYER.DBR", 6, "D.O.B", "08/01/96", "edit-record"}};
       }},
      {"TeamNoTeamsRecordHas",
       [](S t) {
         const std::string key = t.stored_key(state::PLAYER, 8);
         // Padded to the ten characters of the field, so nothing of the old team name remains. The
         // team is part of the index key, so the untouched index entry is now out of date and
         // gives the second finding.
         t.patch_field(state::PLAYER, 8, "TEAM", "NOBODY    ");
         return std::vector<Found>{
             {"unknown-team", "PLAYER.DBR", 7, "TEAM", "NOBODY", "edit-record"},
             {"index-key", "PLAYER.DBI", 7, "", key, "reindex"}};
       }},
  };
}

TEST_P(PlantedFault, GivesStatusOneAndExactlyThatFinding) {
  // This call does the damage, so it has to come before the check.
  std::vector<Found> expected = GetParam().plant(*this);
  const Checked c = check(data());
  EXPECT_EQ(c.status, 1);
  EXPECT_FALSE(c.report["sound"].boolean);
  const std::vector<Found> found = findings_of(c.report);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  std::map<std::string, int> kinds;
  // The summary must agree with the list: its counts for each kind are worked out again from the
  // expected findings.
  for (const Found& f : expected) ++kinds[std::get<0>(f)];
  std::map<std::string, int> summary;
  for (const auto& [kind, n] : c.report["summary"].members)
    summary[kind] = static_cast<int>(n.number);
  EXPECT_EQ(summary, kinds);
}

// gtest uses this to print the parameter by name; otherwise it would show the raw bytes of the
// struct.
void PrintTo(const Plant& plant, std::ostream* os) { *os << plant.name; }

// plants() runs while the tests are being registered, before the sample exists. That is why the
// table holds functions that read the files later. gtest requires the names to be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(Faults, PlantedFault, ::testing::ValuesIn(plants()),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder given is checked whatever its KS.INI names: that file is what the programs
// that start from it read, so it is never a problem and never to be changed.
TEST_F(CheckSample, KsIniNamingAnotherFolderIsNoProblem) {
  for (const char* named :
       {"C:\\LEAGUE\\          ", "\\LEAGUE\\            ", "NOSUCH\\             "}) {
    // The three names are padded to the same length, so each one covers the one before it
    // completely.
    patch(data() + "/KS.INI", 0, named);
    const Checked c = check(data());
    EXPECT_EQ(c.status, 0) << named;
    EXPECT_TRUE(c.report["findings"].items.empty()) << named;
    const auto text = testing_support::run_program(CHECK_PROGRAM, {data()});
    EXPECT_EQ(text.status, 0) << text.out;
    EXPECT_EQ(text.out.find("KS.INI"), std::string::npos) << text.out;
  }
  // Shorter than the last name written, but what remains after it is only that name's padding.
  patch(data() + "/KS.INI", 0, "C:\\LEAGUE\\");
  std::filesystem::remove(path(state::CHARTER, ".DBR"));
  const auto r = testing_support::run_program(CHECK_PROGRAM, {data()});
  EXPECT_EQ(r.status, 1);
  // KS.INI comes up only as a hint to why the charter is not in this folder, without advice to
  // change it.
  EXPECT_NE(r.out.find("the charter record file is missing; KS.INI here names the data folder "
                       "C:\\LEAGUE\\\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("correct KS.INI"), std::string::npos) << r.out;
}

TEST_F(CheckSample, DamagedRecordFileNamesTheNewestBackupThatHoldsIt) {
  // The three backups are 100 seconds apart. The latest holds only TEAMS.DBR, so the right answer
  // is the middle one: the newest that contains the damaged file, not the newest of all.
  ASSERT_EQ(db::make_backup(data(), "older", {"PLAYER.DBR"}, 1700000000).error, 0);
  const db::BackupResult newest = db::make_backup(data(), "newer", {"PLAYER.DBR"}, 1700000100);
  ASSERT_EQ(newest.error, 0);
  ASSERT_EQ(db::make_backup(data(), "other-file", {"TEAMS.DBR"}, 1700000200).error, 0);
  const std::string dbr = read_file(path(state::PLAYER, ".DBR"));
  write_file(path(state::PLAYER, ".DBR"), dbr.substr(0, dbr.size() - 1));
  const Checked c = check(data());
  ASSERT_EQ(c.report["findings"].items.size(), 1u);
  const Json& f = c.report["findings"].items[0];
  EXPECT_EQ(f["backup"].text, newest.info.folder);
  // The advice gives the restore command complete with data folder and backup folder.
  EXPECT_NE(f["advice"].text.find("kestrel-restore " + data() + " " + newest.info.folder),
            std::string::npos)
      << f["advice"].text;
}

// Another program may store the PLAYER index in another sort order and say so in IXPL.
TEST_F(CheckSample, IndexInTheSortOrderTheCharterNamesIsSound) {
  const std::string stored = read_file(path(state::PLAYER, ".DBI"));
  std::vector<std::uint8_t> index(stored.begin(), stored.end());
  const auto orders = selection::sort_definitions(state::PLAYER);
  const int live =
      testing_support::read_record(data(), state::CHARTER, 1).integer(db::field::kCharterNtPl);
  // Turns the keys from the first sort order into the third. The entries are 52 bytes long, and
  // they need the sort that follows because the new keys still stand in the old order.
  selection::rebuild_entries(index, live, 52, orders[0], orders[2],
                             db::make_spec(state::PLAYER, 0));
  selection::sort_entries(index, live, 52);
  write_file(path(state::PLAYER, ".DBI"), std::string(index.begin(), index.end()));
  // IXPL counts the orders from 1, so orders[2] is number 3.
  patch_charter(db::field::kCharterIxPl, le16(3));
  EXPECT_EQ(check(data()).status, 0);
  // The index stays in order 3 while the charter now names order 2. Every live record's key is
  // then wrong, and index-key must be the only kind reported.
  patch_charter(db::field::kCharterIxPl, le16(2));
  const Checked wrong = check(data());
  EXPECT_EQ(wrong.status, 1);
  ASSERT_EQ(wrong.report["summary"].members.size(), 1u);
  EXPECT_EQ(wrong.report["summary"]["index-key"].number, live);
}

TEST_F(CheckSample, TextReportNamesFieldValueAndRemedyAndEndsWithTheSummary) {
  patch_field(state::PLAYER, 5, "D.O.B", date(90, 2, 30));
  const auto r = testing_support::run_program(CHECK_PROGRAM, {data()});
  EXPECT_EQ(r.status, 1);
  // The whole text is compared, including the singular "1 problem". The patched record 5 appears
  // as record 4.
  EXPECT_EQ(r.out, "kestrel-check: " + data() +
                       "\nPLAYER.DBR, record 4, D.O.B \"02/30/90\": the date is no calendar date\n"
                       "    remedy: edit the record in HARRIER, the suite's main program\n"
                       "1 problem: bad-date 1\n");
}

TEST_F(CheckSample, ManyProblemsOfAKindAreListedUpToTwentyThenCounted) {
  const std::string index = read_file(path(state::PLAYER, ".DBI"));
  std::string blanked = index;
  // Position 30 lies within the 50-byte key, so the record numbers at the end of the entries are
  // untouched.
  for (std::size_t e = 0; e < 25; ++e) blanked[e * 52 + 30] = 'Q';  // 25 entries' keys
  write_file(path(state::PLAYER, ".DBI"), blanked);
  const auto r = testing_support::run_program(CHECK_PROGRAM, {data()});
  EXPECT_EQ(r.status, 1);
  std::size_t lines = 0;
  // Counts the findings listed one by one by searching on from just after the start of the last
  // match.
  for (std::size_t at = r.out.find("carries an old key"); at != std::string::npos;
       at = r.out.find("carries an old key", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 20u);
  // 20 of the 25 problems are listed and the other 5 are only counted, while the summary still
  // gives the full 25.
  EXPECT_NE(r.out.find("PLAYER.DBI: 5 more index-key problems"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("25 problems: index-key 25"), std::string::npos) << r.out;
}

// Thousands of damaged records: twenty of each file and kind are listed and the rest
// counted, so both reports stay small whatever the damage.
TEST_F(CheckSample, ThousandsOfDamagedRecordsKeepTheReportsSmall) {
  constexpr int kAdded = 4000;
  const std::size_t length = static_cast<std::size_t>(db::record_length(state::PLAYER));
  std::string dbr = read_file(path(state::PLAYER, ".DBR"));
  const int records = static_cast<int>(dbr.size() / length);
  // A copy of the second record serves as the model. field_at is called for record 1 below because
  // `bad` holds one record, so the offset must be counted from its start.
  std::string bad = dbr.substr(length, length);
  bad.replace(field_at(state::PLAYER, 1, field_number(state::PLAYER, "D.O.B")), 3, date(90, 2, 30));
  for (int i = 0; i < kAdded; ++i) dbr += bad;
  write_file(path(state::PLAYER, ".DBR"), dbr);
  // The charter is brought into line with the longer file: the next free number follows the last
  // added record, and the capacity covers them all.
  patch_charter(db::field::kCharterNxPl, le16(records + kAdded + 1));
  patch_charter(db::field::kCharterMxPl, le16(records + kAdded));

  // Run directly as well, because check() does not hand back the raw text whose size is measured
  // here.
  const testing_support::Outcome r = testing_support::run_program(CHECK_PROGRAM,
                                                                  {"--json", data()});
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(r.out.size(), 64u * 1024) << r.out.size();
  const Checked c = check(data());
  std::map<std::string, int> kept;
  for (const Json& f : c.report["findings"].items) ++kept[f["kind"].text];
  std::map<std::string, int> left_out;
  // An entry of left_out belongs to one file and one kind, so the counts of a kind are added up
  // over the files.
  for (const Json& l : c.report["left_out"].items) left_out[l["kind"].text] += l["count"].number;
  EXPECT_EQ(kept["bad-date"], 20);
  EXPECT_EQ(c.report["summary"]["bad-date"].number, kAdded);
  EXPECT_EQ(left_out["bad-date"], kAdded - 20);
  // The added records can cause other kinds of findings too. For each kind, the listed and the
  // left-out findings together must make the summary's number.
  for (const auto& [kind, n] : c.report["summary"].members)
    EXPECT_EQ(kept[kind] + left_out[kind], n.number) << kind;

  const auto text = testing_support::run_program(CHECK_PROGRAM, {data()});
  EXPECT_LT(text.out.size(), 64u * 1024) << text.out.size();
  EXPECT_NE(text.out.find("PLAYER.DBR: " + std::to_string(kAdded - 20) + " more bad-date"),
            std::string::npos)
      << text.out;
}

// A file that is there but cannot be taken in is a finding, and the report goes on.
TEST_F(CheckSample, FilesThatCannotBeTakenInAreFindingsOfAReportThatGoesOn) {
  std::filesystem::remove(path(state::TEAMS, ".DEL"));
  // Opening a named pipe for reading normally waits for a writer, so the program has to notice
  // what it is before it reads, or this test would hang.
  ASSERT_EQ(mkfifo(path(state::TEAMS, ".DEL").c_str(), 0600), 0);
  std::filesystem::remove(path(state::ADULTS, ".DBI"));
  std::filesystem::create_directory(path(state::ADULTS, ".DBI"));
  // resize_file fills the added part with zeros, which makes the file 64 MiB long without writing
  // out any records.
  std::filesystem::resize_file(path(state::SPONSORS, ".DBR"), 64u * 1024 * 1024);
  // An ordinary fault in another file shows that the check went on after the files it could not
  // take in.
  patch_field(state::PLAYER, 5, "D.O.B", date(90, 2, 30));
  const Checked c = check(data());
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(findings_of(c.report),
            (std::vector<Found>{{"bad-date", "PLAYER.DBR", 4, "D.O.B", "02/30/90", "edit-record"},
                                {"not-a-file", "ADULTS.DBI", 0, "", "", "reindex"},
                                {"not-a-file", "TEAMS.DEL", 0, "", "", "reindex"},
                                {"too-large", "SPONSORS.DBR", 0, "", "", "restore-backup"}}));
}

// Bytes of a folder name that are not UTF-8 come out as U+FFFD, so the report stays JSON.
TEST(CheckProgram, FolderNameThatIsNotUtf8IsEscaped) {
  TempDir dir;
  // Three kinds of bad UTF-8: E9 without its continuation bytes, C0 AF as an overlong form, and ED
  // A0 80 as a surrogate.
  const std::string odd = dir.file("league-\xE9t\xE9-\xC0\xAF-\xED\xA0\x80");
  std::filesystem::create_directory(odd);
  const Checked c = check(odd);
  EXPECT_EQ(c.status, 1);
  // Each bad byte is replaced on its own, so the overlong pair gives two replacement characters
  // and the surrogate three. The letter t between the two bad bytes is kept.
  EXPECT_EQ(c.report["folder"].text,
            dir.file("league-\xEF\xBF\xBDt\xEF\xBF\xBD-\xEF\xBF\xBD\xEF\xBF\xBD-"
                     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"));
}

TEST(CheckProgram, ArgumentsAndFoldersItCannotRead) {
  TempDir dir;
  write_file(dir.file("plain"), "x");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 2 means that no check took place, because of wrong arguments or a folder that cannot be
  // read. It differs from 1, which means that problems were found. The message goes to the error
  // output, so a program reading the report gets nothing.
  for (const Case& c : std::vector<Case>{{{}, 2},
                                         {{"--json"}, 2},
                                         {{dir.path(), dir.path()}, 2},
                                         {{"--frobnicate", dir.path()}, 2},
                                         {{dir.file("missing")}, 2},
                                         {{dir.file("plain")}, 2}}) {
    const auto r = testing_support::run_program(CHECK_PROGRAM, c.args);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(r.err.empty());
  }
  const auto help = testing_support::run_program(CHECK_PROGRAM, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: kestrel-check [--json] DATA_DIR\n")) << help.out;
  const auto version = testing_support::run_program(CHECK_PROGRAM, {"--version"});
  EXPECT_EQ(version.status, 0);
  // KESTREL_VERSION is a string literal that the compiler joins to the text on either side of it.
  EXPECT_TRUE(version.out.starts_with("kestrel-check " KESTREL_VERSION "\n")) << version.out;
  EXPECT_NE(version.out.find("MIT licence"), std::string::npos) << version.out;
}

TEST(CheckProgram, FolderWithoutDataSaysTheCharterIsMissing) {
  TempDir dir;
  const Checked c = check(dir.path());
  EXPECT_EQ(c.status, 1);
  // An empty folder gives this one finding, not one for each data file that is absent.
  EXPECT_EQ(findings_of(c.report),
            (std::vector<Found>{{"file-missing", "CHARTER.DBR", 0, "", "", "restore-backup"}}));
}

}  // namespace
