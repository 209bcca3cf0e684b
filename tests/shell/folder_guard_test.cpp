// The data folder's lock at start-up, and a plan cut short there: a folder that can be
// written but not locked is told before anything is written.

#include "shell/folder_guard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "db/plan.h"
#include "support/fault_fs.h"
#include "support/file_check.h"
#include "support/fixtures.h"
#include "support/plan_cut_short.h"
#include "support/session.h"
#include "system/folder_lock.h"
#include "system/sys_io.h"

namespace {

using testing_support::FaultFileSystem;
using testing_support::FsCall;

// A file system that keeps no locks, as some network shares.
class NoLocks : public sys::PassThroughFileSystem {
 public:
  using PassThroughFileSystem::PassThroughFileSystem;
  int file_lock(int, int, struct flock*) override {
    errno = ENOLCK;
    return -1;
  }
};

class FolderGuard : public ::testing::Test {
 protected:
  FolderGuard() {
    data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
    data.write();
    s.data_dir = dir.data_dir();
  }
  // The run's lock belongs to the process: let go after each test.
  ~FolderGuard() override { sys::run_folder_lock() = sys::FolderLock{}; }

  testing_support::ScriptedSession session;
  testing_support::TempDir dir;
  testing_support::DataSet data{dir.path()};
  state::SharedState s;
};

// The lock's open refused (EACCES) on a lock file that is there: this user may not write
// it. With no lock file there the folder itself cannot be written and says so when a
// job writes; a file system without locks is named by its reason.
TEST_F(FolderGuard, AFolderThatCannotBeLockedIsToldBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    bool lock_file_there;
    bool no_locks;    // else the lock file's open fails with EACCES
    std::string box;  // "" when no box is shown
  };
  const Case cases[] = {
      {"lock file not writable", true, false,
       " NO FOLDER LOCK (KESTREL.LCK NOT WRITABLE HERE): ANOTHER COPY MAY WRITE "},
      {"folder not writable", false, false, ""},
      {"no locks", false, true,
       " NO FOLDER LOCK (" + std::string(std::strerror(ENOLCK)) + "): ANOTHER COPY COULD WRITE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir.file("KESTREL.LCK"));
    if (c.lock_file_there) testing_support::write_file(dir.file("KESTREL.LCK"), "");
    const testing_support::Snapshot before = testing_support::snapshot(dir.path());

    FaultFileSystem faults;
    NoLocks no_locks(faults);
    if (!c.no_locks) faults.arm({FsCall::Open, 1, EACCES, false});
    sys::ScopedFileSystem installed(c.no_locks ? static_cast<sys::FileSystem&>(no_locks) : faults);
    std::string message;
    long writes_before_box = -1;
    testing_support::Snapshot at_box;
    // With no box expected nothing is queued: a box would find the terminal closed.
    if (!c.box.empty()) {
      session.term()
          .then([&] {
            message = session.text(23, 1, 80);
            writes_before_box = faults.calls(FsCall::AnyWrite);
            at_box = testing_support::snapshot(dir.path());
          })
          .key(13);
    }
    EXPECT_NO_THROW(shell::guard_data_folder(s));
    EXPECT_EQ(faults.fired(), !c.no_locks);
    EXPECT_TRUE(session.term().drained());
    EXPECT_EQ(sys::run_folder_lock().status(), sys::FolderLock::Status::Unavailable);
    EXPECT_EQ(s.lock_fd, -1);
    if (c.box.empty()) continue;
    EXPECT_NE(message.find(c.box), std::string::npos) << message;
    EXPECT_EQ(writes_before_box, 0);
    if (c.no_locks) at_box.erase("KESTREL.LCK");  // made by the open, left empty
    EXPECT_EQ(at_box, before);
  }
}

// A plan cut short is finished before the program opens the data files; started with
// the files handed over open, it is left for kestrel-restore.
TEST_F(FolderGuard, APlanCutShortIsFinishedAtTheStart) {
  for (const bool handed_over : {true, false}) {
    SCOPED_TRACE(handed_over ? "files handed over" : "a start of its own");
    testing_support::leave_plan_cut_short(
        db::make_plan(dir.path(), "import-PLAYER", {{state::PLAYER, 1, 0, "ADAMS, THOMAS"}}));
    s.channels[1].fd = handed_over ? 0 : -1;  // any open descriptor
    std::string message;
    session.term().then([&] { message = session.text(23, 1, 80); }).key(13);
    EXPECT_NO_THROW(shell::guard_data_folder(s));
    s.channels[1].fd = -1;
    EXPECT_TRUE(session.term().drained());
    sys::run_folder_lock() = sys::FolderLock{};
    EXPECT_EQ(db::plan_interrupted(dir.path()), handed_over);
    if (handed_over) {
      EXPECT_NE(message.find(" INTERRUPTED CHANGES WAIT: LEAVE AND RUN kestrel-restore "),
                std::string::npos)
          << message;
      std::filesystem::remove(dir.file("BACKUP/PLAN.JNL"));
      data.write();
      continue;
    }
    EXPECT_NE(message.find(" INTERRUPTED CHANGES FINISHED: import-PLAYER "), std::string::npos)
        << message;
    EXPECT_EQ(testing_support::read_record(dir.path(), state::PLAYER, 2).text(0), "ADAMS, THOMAS");
  }
}

}  // namespace
