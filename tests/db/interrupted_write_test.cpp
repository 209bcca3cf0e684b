// Writes that stop part way or fail: nothing half written stays behind.

#include <cerrno>
#include <filesystem>

#include "base/run_errors.h"

#include "db/change_log.h"
#include "db/charter.h"
#include "db/replace_file.h"
#include "db/specs.h"
#include "db_fixture.h"
#include "shell/startup.h"
#include "support/fault_fs.h"

namespace {

using db_test::DbTest;
using db_test::runtime_error_of;
using testing_support::Fault;
using testing_support::FaultFileSystem;
using testing_support::FsCall;

constexpr int kPlayerLength = 421;

// The first write moves half its bytes; the disk is full from then on.
Fault disk_fills_up() { return {FsCall::AnyWrite, 1, ENOSPC, true, true, false}; }
// The first write moves half its bytes, the next one fails once.
Fault cut_short() { return {FsCall::AnyWrite, 1, EIO, false, true, true}; }

TEST_F(DbTest, ARecordAppendedOnAFullDiskIsCutOffAgain) {
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  open();
  const std::string before = testing_support::read_file(path("PLAYER.DBR"));
  FaultFileSystem fs;
  fs.arm(disk_fills_up());
  {
    const sys::ScopedFileSystem installed(fs);
    EXPECT_EQ(runtime_error_of([&] { db::PUTREC(s, 5, state::PLAYER, 3); }), base::kErrDiskFull);
  }
  EXPECT_TRUE(fs.fired());
  EXPECT_EQ(testing_support::read_file(path("PLAYER.DBR")), before);
}

TEST_F(DbTest, ARecordWriteCutShortGetsItsOldBytesBack) {
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
  open();
  const std::string before = testing_support::read_file(path("PLAYER.DBR"));
  db::GETREC(s, 5, state::PLAYER, 2);
  s.image[state::PLAYER][db::field::kPlayerName].raw = "BAKER, SUE";
  // The name is at the front and the stamp further on: half a record would show both.
  FaultFileSystem fs;
  fs.arm(cut_short());
  {
    const sys::ScopedFileSystem installed(fs);
    EXPECT_EQ(runtime_error_of([&] { db::PUTREC(s, 5, state::PLAYER, 2); }), base::kErrDeviceIo);
  }
  EXPECT_TRUE(fs.fired());
  EXPECT_EQ(testing_support::read_file(path("PLAYER.DBR")), before);
  EXPECT_EQ(before.size(), 2u * kPlayerLength);
}

TEST_F(DbTest, ALogLineCutShortIsTakenBack) {
  const std::string log = path("KESTREL.LOG");
  {
    db::ChangeLog first(log);
    ASSERT_EQ(first.append("first line"), 0);
  }
  FaultFileSystem fs;
  fs.arm(disk_fills_up());
  {
    const sys::ScopedFileSystem installed(fs);
    db::ChangeLog second(log);
    EXPECT_EQ(second.append("a line that does not fit"), ENOSPC);
  }
  EXPECT_EQ(testing_support::read_file(log), "first line\n");
}

TEST_F(DbTest, ACopyLeftByAnEarlierRunIsRemovedByTheNextReplacement) {
  const std::string target = path("LEAGUE.DBI");
  testing_support::write_file(target, "old");
  testing_support::write_file(target + ".new-4242", "half");  // a run killed while writing
  // A run whose every call fails cannot remove its own copy either.
  FaultFileSystem fs;
  fs.arm({FsCall::Fsync, 1, EIO, true, false, false});
  {
    const sys::ScopedFileSystem installed(fs);
    EXPECT_EQ(db::replace_file(target, "new"), EIO);
  }
  EXPECT_EQ(testing_support::read_file(target), "old");
  EXPECT_FALSE(std::filesystem::exists(target + ".new-4242"));
  EXPECT_EQ(db::replace_file(target, "new"), 0);
  EXPECT_EQ(testing_support::read_file(target), "new");
  int left = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    left += e.path().filename().string().find(".new-") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(left, 0);
}

TEST_F(DbTest, ACharterThatCannotBeReadIsNeverSavedOver) {
  data.charter().set(db::field::kCharterName, "RIVER VALLEY");
  data.write();
  const std::string before = testing_support::read_file(path("CHARTER.DBR"));
  s.data_dir = dir.path() + "\\";
  FaultFileSystem fs;
  fs.arm({FsCall::Pread, 1, EIO, false, false, false});
  {
    const sys::ScopedFileSystem installed(fs);
    EXPECT_EQ(runtime_error_of([&] { shell::open_charter(s); }), base::kErrDeviceIo);
  }
  EXPECT_TRUE(fs.fired());
  // Quit and the jobs find no charter to write into.
  EXPECT_EQ(s.channels[state::CHARTER + 1].fd, -1);
  EXPECT_EQ(runtime_error_of([&] { db::SAVECOUNTERS(s); }), base::kErrBadFileNameOrNumber);
  EXPECT_EQ(testing_support::read_file(path("CHARTER.DBR")), before);
}

}  // namespace
