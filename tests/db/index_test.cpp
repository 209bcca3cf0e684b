/*
 * Exercises loading, reading and writing index files, and the codes that come back. READINDEX and
 * WRITEINDEX answer with a number, 0 for success, whereas SELECTFILE turns a bad index into a
 * message, leaves the code in file_error and throws. FailingFs makes a write or a rename fail, to
 * show that the old index and the list of files in the folder stay as they were. The last test
 * checks the fixture's own index builder instead.
 */
#include <cerrno>
#include <filesystem>

#include "base/control.h"
#include "db/index.h"
#include "db/specs.h"
#include "db_fixture.h"
#include "system/sys_io.h"

namespace {

using db_test::DbTest;
using testing_support::index_bytes;
using testing_support::read_file;
using testing_support::write_file;

// The span does not own its bytes, so the string must outlive it and stay unchanged while it is in
// use.
std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Sorted because a directory iterator gives no fixed order, and two listings are compared as
// vectors.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DbTest, SelectfileLoadsTheWholeIndexAndTheCounters) {
  data.add(state::PLAYER).set("NAME", "BAKER, ANN").set("STATUS", "A");
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("STATUS", "A");
  data.add(state::PLAYER).set("NAME", "GONE, AL").deleted();
  open();
  // Changed in the charter image alone: the 3 expected in both cur_index_order and the counters
  // shows that SELECTFILE takes the order from that image.
  s.image[state::CHARTER][db::field::kCharterIxPl].integer = 3;
  s.file = state::PLAYER;
  db::SELECTFILE(s);
  // Room for the full capacity is loaded, not just the two live entries: 500 entries of 52 bytes
  // are 26000.
  EXPECT_EQ(s.index_buffer.size(), 26000u);
  EXPECT_EQ(std::string(s.index_buffer.begin(), s.index_buffer.end()),
            read_file(path("PLAYER.DBI")));
  EXPECT_EQ(s.file_name, "PLAYER");
  EXPECT_EQ(s.channel, 5);
  EXPECT_EQ(s.cur_nt, 2);
  EXPECT_EQ(s.cur_nx, 5);
  EXPECT_EQ(s.cur_entry_length, 52);
  EXPECT_EQ(s.cur_max_records, 500);
  EXPECT_EQ(s.cur_index_order, 3);
  EXPECT_EQ(s.counters[state::PLAYER].ix, 3);
  EXPECT_EQ(s.file_error, 0);
}

// A bad index stops the job with the message before anything is changed.
TEST_F(DbTest, SelectfileReportsMissingShortAndOversizedIndexes) {
  // The raised capacity makes the ADULTS index too large to load, which gives 255.
  data.max_records(state::ADULTS, 1000);
  open();
  write_file(path("TEAMS.DBI"), std::string(100, 'x'));
  std::filesystem::remove(path("SPONSORS.DBI"));
  struct Case {
    int file;
    const char* message;
    int code;
  };
  // The number is printed with a place for its sign, so 255 and 2 follow two blanks and -1 follows
  // one.
  for (Case c : {Case{state::ADULTS, " ProBas ERROR no  255", 255},
                 Case{state::TEAMS, " ProBas ERROR no -1", -1},
                 Case{state::SPONSORS, " ProBas ERROR no  2", 2}}) {
    std::string shown;
    session.term().then([&] { shown = session.text(23, 1, 80); }).key(13);
    s.file = c.file;
    EXPECT_THROW(db::SELECTFILE(s), base::BackToMenu);
    EXPECT_EQ(s.file_error, c.code);
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    // The text for code 2 is also the beginning of the text for 255, so finding it is not enough;
    // a 5 right after it would mean the wrong number.
    EXPECT_EQ(shown.find(std::string(c.message) + "5"), std::string::npos);
    EXPECT_NE(shown.find(std::string(db::file_name(c.file)) + ".DBI' "), std::string::npos)
        << shown;
  }
  // The failed calls neither mended the short index nor made the missing one.
  EXPECT_EQ(read_file(path("TEAMS.DBI")), std::string(100, 'x'));
  EXPECT_FALSE(std::filesystem::exists(path("SPONSORS.DBI")));
}

TEST_F(DbTest, WriteindexOverwritesTheStartAndKeepsTheRest) {
  open();
  write_file(path("X.DBI"), std::string(30, 'o'));
  std::string entries(20, 'n');
  // The last two arguments multiply to the number of bytes written: 10 * 2 = 20, so the last 10 of
  // the 30 old bytes stay.
  EXPECT_EQ(db::WRITEINDEX(s.data_dir + "X.DBI", as_bytes(entries), 10, 2), 0);
  EXPECT_EQ(read_file(path("X.DBI")), std::string(20, 'n') + std::string(10, 'o'));
  // A longer write grows the file as an overwrite would.
  std::string more(40, 'm');
  EXPECT_EQ(db::WRITEINDEX(s.data_dir + "X.DBI", as_bytes(more), 10, 4), 0);
  EXPECT_EQ(read_file(path("X.DBI")), more);
  // This asks for 66000 bytes while the span holds 40, so the refusal has to come before the bytes
  // are copied.
  EXPECT_EQ(db::WRITEINDEX(s.data_dir + "X.DBI", as_bytes(more), 1000, 66), 255);
}

TEST_F(DbTest, WriteindexNeedsAnExistingFile) {
  open();
  std::string entries(20, 'n');
  EXPECT_EQ(db::WRITEINDEX(s.data_dir + "NONE.DBI", as_bytes(entries), 10, 2), 2);
  EXPECT_FALSE(std::filesystem::exists(path("NONE.DBI")));
}

TEST_F(DbTest, ReadindexFindsTheFileWhateverItsCase) {
  open();
  write_file(path("lower.dbi"), "abcdef");
  std::vector<std::uint8_t> buffer;
  EXPECT_EQ(db::READINDEX(s.data_dir + "LOWER.DBI", buffer, 3, 2), 0);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "abcdef");
  // A size of zero is a successful read, not an error.
  EXPECT_EQ(db::READINDEX(s.data_dir + "LOWER.DBI", buffer, 0, 2), 0);
}

// A file system whose writes run out of space, or whose renames fail.
class FailingFs : public sys::PassThroughFileSystem {
 public:
  using PassThroughFileSystem::PassThroughFileSystem;
  ssize_t write(int fd, const void* buf, std::size_t count) override {
    if (fail_write) {
      errno = ENOSPC;
      return -1;
    }
    return inner().write(fd, buf, count);
  }
  int rename(const std::string& from, const std::string& to) override {
    if (fail_rename) {
      errno = EACCES;
      return -1;
    }
    return inner().rename(from, to);
  }
  // Both are off at first, so calls pass through until a test turns one on.
  bool fail_write = false;
  bool fail_rename = false;
};

TEST_F(DbTest, FailedWriteindexLeavesTheOldIndexAndNoCopy) {
  open();
  write_file(path("X.DBI"), std::string(30, 'o'));
  auto before = names_in(dir.path());
  FailingFs fs(sys::real_file_system());
  sys::ScopedFileSystem scope(fs);
  std::string entries(20, 'n');
  fs.fail_write = true;
  EXPECT_EQ(db::WRITEINDEX(s.data_dir + "X.DBI", as_bytes(entries), 10, 2), -1);
  // Writing has to work again, or the call would fail before it came to the rename.
  fs.fail_write = false;
  fs.fail_rename = true;
  EXPECT_EQ(db::WRITEINDEX(s.data_dir + "X.DBI", as_bytes(entries), 10, 2), 5);
  EXPECT_EQ(read_file(path("X.DBI")), std::string(30, 'o'));
  // The same names as before mean that neither failure left a temporary copy behind.
  EXPECT_EQ(names_in(dir.path()), before);
}

TEST_F(DbTest, IndexBytesOfTheFixtureSortBySignedBytes) {
  // Byte 0xC8 is -56 when signed and so sorts before 'A', which is 65. Each entry is 30 key bytes
  // and a two-byte record number, low byte first; the third of the 3 slots is unused and holds the
  // filler from byte 64 on.
  std::string bytes = index_bytes(state::SPONSORS, {{"A", 2}, {"\xC8", 3}}, 3, 'z');
  EXPECT_EQ(bytes.size(), 96u);
  EXPECT_EQ(bytes[0], '\xC8');
  EXPECT_EQ(bytes.substr(30, 2), std::string("\x03\x00", 2));
  EXPECT_EQ(bytes.substr(64), std::string(32, 'z'));
}

}  // namespace
