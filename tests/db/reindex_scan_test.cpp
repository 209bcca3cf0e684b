#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db/records.h"
#include "db/reindex_scan.h"
#include "db/specs.h"
#include "support/fixtures.h"

namespace {

using testing_support::Record;

// A record fed to the scan under its record number.
struct Fed {
  int number;
  Record record;
};

Record player(std::string_view name, std::string_view status = "A") {
  Record record(state::PLAYER);
  record.set("NAME", name).set("STATUS", status);
  return record;
}

// The record image as GETREC leaves it after reading the record's bytes.
state::RecordImage image_of(const Record& record) {
  state::RecordImage image{};
  db::unpack_record(db::make_spec(record.file(), 0), record.bytes(), image);
  return image;
}

bool listed(const std::vector<int>& numbers, int number) {
  return std::ranges::find(numbers, number) != numbers.end();
}

TEST(RecordScan, ListsDeletedRecordsAndIndexesLiveOnesUpToTheCapacityInEntryOrder) {
  const struct Case {
    const char* what;
    int capacity;
    std::vector<Fed> records;
    std::vector<int> indexed;  // the records with an entry
    std::vector<int> deleted;  // the list, in file order
    int left_out;
  } cases[] = {
      // A blank first field marks a record deleted; a blank key part does not.
      {"deleted by *D or blanks, blank key sorts first",
       500,
       {{2, player("BAKER, ANN")},
        {3, player("GONE, AL").deleted()},
        {4, player("", "A")},
        {5, player("ADAMS, TOM", "")},
        {6, player("ADAMS, TOM")}},
       {2, 5, 6},
       {3, 4},
       0},
      // The first live records in file order get the room, not the lowest keys.
      {"more live records than the index holds",
       2,
       {{2, player("DD")},
        {3, player("CC")},
        {4, player("GONE").deleted()},
        {5, player("BB")},
        {6, player("AA")}},
       {2, 3},
       {4},
       2},
      // 258 is 02h 01h, before 3 (03h 00h); 128 (80h) is a negative byte, before 2.
      {"equal keys by the record number's signed bytes",
       4,
       {{258, player("SAME, SAM")},
        {3, player("SAME, SAM")},
        {128, player("TWIN, TOM")},
        {2, player("TWIN, TOM")}},
       {258, 3, 128, 2},
       {},
       0},
      {"an empty file", 500, {}, {}, {}, 0},
      {"an index with no room", 0, {{2, player("ADAMS, TOM")}}, {}, {}, 1},
  };
  const int length = db::file_table(state::PLAYER).entry_length;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::RecordScan scan(state::PLAYER, length, c.capacity);
    std::vector<std::pair<std::string, int>> entries;
    for (const Fed& fed : c.records) {
      EXPECT_EQ(scan.take(fed.number, image_of(fed.record)), !listed(c.deleted, fed.number))
          << fed.number;
      if (listed(c.indexed, fed.number))
        entries.emplace_back(testing_support::expected_key(fed.record), fed.number);
    }
    const db::FileScan got = scan.finish();
    EXPECT_EQ(
        std::string(got.entries.begin(), got.entries.end()),
        testing_support::index_bytes(state::PLAYER, entries, static_cast<int>(entries.size())));
    EXPECT_EQ(got.deleted_list, testing_support::del_bytes(c.deleted));
    EXPECT_EQ(got.indexed, static_cast<int>(c.indexed.size()));
    EXPECT_EQ(got.deleted, static_cast<int>(c.deleted.size()));
    EXPECT_EQ(got.left_out, c.left_out);
  }
}

}  // namespace
