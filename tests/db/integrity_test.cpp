/*
 * Damages the files of a data set in chosen ways and compares what the integrity check reports.
 * Most tests write a sound set, change bytes on disk, and let findings() read the folder again, so
 * the result depends on the files and not on the shared state. Two tests run REINDEX over stale
 * files to see what its own check logs afterwards. The others cover what must not be reported, how
 * many findings are kept, and files that cannot be read in.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "base/control.h"
#include "db/file_limits.h"
#include "db/integrity.h"
#include "db/reindex.h"
#include "db/specs.h"
#include "db_fixture.h"
#include "system/sys_io.h"

namespace {

using db_test::DbTest;
using testing_support::read_file;
using testing_support::write_file;

// Low byte first, as the files store numbers: 99 becomes 0x63 0x00.
std::string le16(int n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}

// A file system on which opening a file whose name ends with `suffix` fails.
class FailingOpen : public sys::PassThroughFileSystem {
 public:
  // `error` is the errno value the caller will see, so a test can look for its text in the
  // finding.
  FailingOpen(sys::FileSystem& inner, std::string suffix, int error)
      : PassThroughFileSystem(inner), suffix_(std::move(suffix)), error_(error) {}
  int open(const std::string& path, int flags, mode_t mode) override {
    if (path.ends_with(suffix_)) {
      errno = error_;
      return -1;
    }
    return inner().open(path, flags, mode);
  }

 private:
  std::string suffix_;
  int error_;
};

class Integrity : public DbTest {
 protected:
  // Reads the folder anew on each call, so changes made just before are seen. The result is a
  // vector of its own and outlives the bytes it was made from.
  std::vector<db::Finding> findings(bool indexes_only = false) {
    db::FolderBytes bytes;
    db::read_folder(dir.path(), bytes);
    return (indexes_only ? db::check_indexes(bytes, {}) : db::check_folder(bytes, {})).kept();
  }
  // Joins kind, file and record in the order found, so a comparison pins the order too. An empty
  // string means no findings, and record 0 stands with findings about a whole file.
  static std::string kinds(const std::vector<db::Finding>& found) {
    std::string out;
    for (const db::Finding& f : found)
      out += f.kind + " " + f.file + " " + std::to_string(f.record) + "; ";
    return out;
  }
  // The four players take records 2 to 5 of the file: 2 and 4 are in use, 3 and 5 are deleted.
  void add_players() {
    data.add(state::PLAYER).set("NAME", "BAKER, ANN").set("STATUS", "A").set("D.O.B", "03/15/86");
    data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
    data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("STATUS", "A");
    data.add(state::PLAYER).set("NAME", "CASE, CY").deleted();
  }
};

// What nobody reads: index entries past the count, list entries past its count, records
// past the next-record number, the contents of deleted records.
TEST_F(Integrity, WhatNoProgramReadsIsNotJudged) {
  add_players();
  // Month 13 and day 32 would be a bad date in a live record, but this player is deleted. Both raw
  // fields must be set before write().
  data.records(state::PLAYER)[1].raw(testing_support::field_number(state::PLAYER, "D.O.B"),
                                     "\x63\x0d\x20");
  data.records(state::PLAYER)[3].raw(testing_support::field_number(state::PLAYER, "ADDRESS"),
                                     "\x01\x02");
  data.write();
  std::string index = read_file(path("PLAYER.DBI"));
  // Two players are live, so the index count is 2 and what follows the first 2 * 52 bytes is
  // unused.
  std::fill(index.begin() + 2 * 52, index.end(), 'Q');
  write_file(path("PLAYER.DBI"), index);
  // The list rightly names 3 and 5; the 2, a live record, and the 99 come after its count.
  write_file(path("PLAYER.DEL"), testing_support::del_bytes({3, 5}) + le16(2) + le16(99));
  std::string records = read_file(path("PLAYER.DBR"));
  // One whole record of 421 bytes and a part of another, both past the next-record number.
  write_file(path("PLAYER.DBR"), records + std::string(421, '\x07') + "half a record");
  EXPECT_EQ(kinds(findings()), "");
}

TEST_F(Integrity, FilesOfAFileWithoutRecordsMayBeMissing) {
  data.write();
  std::filesystem::remove(path("LEAGUE.DBR"));
  write_file(path("TEAMS.DBR"), "");
  EXPECT_EQ(kinds(findings()), "");
  // The index is required even for a file without records, unlike the record file.
  std::filesystem::remove(path("LEAGUE.DBI"));
  EXPECT_EQ(kinds(findings()), "file-missing LEAGUE.DBI 0; ");
}

// A cut record file is mended by a backup; its index and list are not judged by records
// that are gone.
TEST_F(Integrity, CutRecordFileIsOneFindingNotOneAnIndexEntry) {
  add_players();
  data.write();
  std::string records = read_file(path("PLAYER.DBR"));
  // Leaves 942 of 2105 bytes: records 1 and 2 whole and 100 bytes of record 3. ADAMS in record 4
  // is gone, yet the index entry for it must not add a finding.
  write_file(path("PLAYER.DBR"), records.substr(0, 2 * 421 + 100));
  const auto found = findings();
  EXPECT_EQ(kinds(found), "record-file-cut PLAYER.DBR 2; ");
  EXPECT_EQ(found[0].remedy, db::Remedy::RestoreBackup);
}

TEST_F(Integrity, ReindexChecksWhatItWroteAndReportsWhatItCouldNot) {
  add_players();
  open();
  const std::string index = read_file(path("PLAYER.DBI"));
  // Reversing keeps the file's size, so the fault lies in the entries and not in the length.
  write_file(path("PLAYER.DBI"), std::string(index.rbegin(), index.rend()));
  write_file(path("PLAYER.DEL"), testing_support::del_bytes({1, 2}));
  // The TEAMS list is just as stale, but it can be replaced; its absence from the log shows that
  // the check judges the files as they are after the reindex.
  write_file(path("TEAMS.DEL"), testing_support::del_bytes({1, 2}));
  db_test::FailingRename fs(sys::real_file_system(), "PLAYER.DBI");
  sys::ScopedFileSystem scope(fs);
  std::string shown;
  session.term().key(13);  // the held "Probas Error" of the index that was not written
  // Gathers all 25 rows, so the test does not depend on where the summary stands.
  session.term()
      .then([&] {
        for (int row = 1; row <= 25; ++row) shown += session.row(row) + "\n";
      })
      .key(13);
  EXPECT_THROW(db::REINDEX(s), base::BackToMenu);
  EXPECT_NE(shown.find("SELF-CHECK AFTER THE REINDEX: 4 PROBLEMS - SEE KESTREL.LOG"),
            std::string::npos)
      << shown;
  const std::string log = read_file(path("KESTREL.LOG"));
  EXPECT_NE(log.find("self-check: PLAYER.DBI: entry 1 names no record in use"), std::string::npos)
      << log;
  EXPECT_NE(log.find("self-check: PLAYER.DBI record 3: the record is not in the index"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("self-check: TEAMS"), std::string::npos) << log;
  // These are the 4 problems of the summary: two entries that point nowhere and two live players
  // without an entry. Findings count from the first player, so records 2 and 4 of the file appear
  // as 1 and 3. Reading still works here, as just the rename is refused.
  EXPECT_EQ(kinds(findings(true)),
            "index-range PLAYER.DBI 0; index-range PLAYER.DBI 0; index-missing PLAYER.DBI 1; "
            "index-missing PLAYER.DBI 3; ");
}

TEST_F(Integrity, ReindexOfStaleFilesLeavesNothingForItsCheck) {
  add_players();
  open();
  write_file(path("PLAYER.DBI"), std::string(26000, 'Q'));
  write_file(path("PLAYER.DEL"), testing_support::del_bytes({1, 2}));
  // Makes sure the stale files are reported beforehand; otherwise the empty result at the end
  // would prove nothing.
  EXPECT_NE(kinds(findings(true)), "");
  EXPECT_THROW(db::REINDEX(s), base::BackToMenu);
  EXPECT_TRUE(session.term().drained());
  EXPECT_EQ(read_file(path("KESTREL.LOG")).find("self-check"), std::string::npos);
  EXPECT_EQ(kinds(findings()), "");
}

// Of each file and kind only the first findings are kept; the rest are counted, also
// across the index check that the folder check takes in.
TEST_F(Integrity, FindingsPastTheBoundAreCountedNotKept) {
  constexpr int kBad = 1000;
  // The default capacity of 500 would not hold 1000 players.
  data.max_records(state::PLAYER, kBad);
  for (int i = 0; i < kBad; ++i) data.add(state::PLAYER).set("NAME", "SAME, NAME");
  data.write();
  std::string records = read_file(path("PLAYER.DBR"));
  const std::size_t length = 421;
  const std::size_t dob = static_cast<std::size_t>(
      db::file_table(state::PLAYER)
          .fields[testing_support::field_number(state::PLAYER, "D.O.B")]
          .offset);
  // Starts at 1 to step over the file's first record. The bytes are 90, 2, 30, the 30th of
  // February, and replace three bytes with three so that later offsets hold.
  for (std::size_t r = 1; r <= kBad; ++r) records.replace(r * length + dob, 3, "\x5a\x02\x1e");
  write_file(path("PLAYER.DBR"), records);
  std::string index = read_file(path("PLAYER.DBI"));
  // The same byte changes in each entry, and the names are all alike, so the keys stop matching
  // their records but stay in order among themselves.
  for (std::size_t e = 0; e < kBad; ++e) index[e * 52 + 30] = 'Q';
  write_file(path("PLAYER.DBI"), index);
  db::FolderBytes bytes;
  db::read_folder(dir.path(), bytes);
  const db::Findings found = db::check_folder(bytes, {});
  std::map<std::pair<std::string, std::string>, int> kept;
  for (const db::Finding& f : found.kept()) ++kept[{f.file, f.kind}];
  using Counts = std::map<std::pair<std::string, std::string>, int>;
  // The bound applies to each pair of file and kind separately, so one flood of findings does not
  // crowd out the other.
  EXPECT_EQ(kept, (Counts{{{"PLAYER.DBI", "index-key"}, db::kKeptPerKind},
                          {{"PLAYER.DBR", "bad-date"}, db::kKeptPerKind}}));
  EXPECT_EQ(found.counts(),
            (Counts{{{"PLAYER.DBI", "index-key"}, kBad}, {{"PLAYER.DBR", "bad-date"}, kBad}}));
  EXPECT_EQ(found.total(), 2 * kBad);
}

// A file that is there but cannot be taken in is a finding of its own, and the check goes
// on with the rest.
TEST_F(Integrity, FilesThatCannotBeTakenInAreFindings) {
  data.write();
  std::filesystem::remove(path("ADULTS.DBI"));
  std::filesystem::create_directory(path("ADULTS.DBI"));
  // One byte above the largest size accepted is enough to be refused.
  std::filesystem::resize_file(path("TEAMS.DEL"), db::largest_file_size("TEAMS.DEL") + 1);
  std::filesystem::remove(path("SPONSORS.DEL"));
  FailingOpen fs(sys::real_file_system(), "PLAYER.DBR", EIO);
  sys::ScopedFileSystem scope(fs);
  const auto found = findings();
  EXPECT_EQ(kinds(found),
            "too-large TEAMS.DEL 0; not-a-file ADULTS.DBI 0; unreadable PLAYER.DBR 0; "
            "file-missing SPONSORS.DEL 0; ")
      << kinds(found);
  // Stops here when the number is wrong, since found[2] would otherwise reach past the end.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[2].problem, std::string("the file cannot be read: ") + std::strerror(EIO));
}

}  // namespace
