// The crash-state model itself: what the recorder keeps, which states a recording has,
// the folder each leaves, and that the checker fails a folder no recovery mends.

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "crash_check.h"
#include "crash_states.h"
#include "db/backup.h"
#include "db/replace_file.h"
#include "job_scripts.h"
#include "recording_fs.h"
#include "support/fixtures.h"

namespace {

using reliability::CrashState;
using reliability::Fate;
using reliability::FolderImage;
using reliability::FsOp;
using reliability::Recording;
using testing_support::TempDir;

using reliability::op_of;

FsOp write(int file, off_t offset, std::string bytes) {
  FsOp o = op_of(FsOp::Kind::Write, file);
  o.offset = offset;
  o.bytes = std::move(bytes);
  return o;
}

// Every folder the states of a recording leave, as the bytes of one file (or "absent").
std::set<std::string> outcomes(const Recording& r, const FolderImage& before, const std::string& name) {
  // The set drops duplicates, so a test compares which contents are possible and not how many
  // states lead to each.
  std::set<std::string> seen;
  for (const CrashState& state : reliability::crash_states(r, 1e6, 0, 1)) {
    const FolderImage image = reliability::crash_image(r, state, before);
    auto it = image.files.find(name);
    seen.insert(it == image.files.end() ? "absent" : it->second);
  }
  return seen;
}

// The 600 bytes cover the first 512-byte sector and 88 bytes of the second. Each part can reach
// the disk without the other, which gives four outcomes: neither, both, head only, tail only.
TEST(CrashModel, AWriteFlushedIsKeptAndOneNotFlushedMayBeLostOrTornAtASector) {
  Recording r;
  r.initial["A"] = 0;
  const std::string old_bytes(1024, 'o');
  const FolderImage before{{}, {{"A", old_bytes}}};
  r.ops = {write(0, 0, std::string(600, 'n'))};
  const std::string torn_head = std::string(512, 'n') + std::string(512, 'o');
  const std::string torn_tail = std::string(512, 'o') + std::string(88, 'n') +
                                std::string(424, 'o');
  const std::string whole = std::string(600, 'n') + std::string(424, 'o');
  EXPECT_EQ(outcomes(r, before, "A"),
            (std::set<std::string>{old_bytes, whole, torn_head, torn_tail}));

  r.ops.push_back(op_of(FsOp::Kind::FlushFile, 0));
  // Before the flush anything of the write; after it, only the whole write.
  for (const CrashState& state : reliability::crash_states(r, 1e6, 0, 1)) {
    if (state.prefix == 2) {
      EXPECT_TRUE(state.changed.empty());
    }
  }
  // One state before the write, four while it is not flushed, and one after the flush, when
  // nothing is left open.
  EXPECT_EQ(reliability::count_states(r), 1 + 4 + 1);
}

TEST(CrashModel, ARenameIsKeptOnlyOnceItsFolderIsFlushedAndMovesAFolderWithItsFiles) {
  Recording r;
  const FolderImage before{{"B"}, {}};
  r.ops = {op_of(FsOp::Kind::Mkdir, -1, "B/.partial"),
           op_of(FsOp::Kind::Create, 0, "B/.partial/M"),
           write(0, 0, "manifest"),
           op_of(FsOp::Kind::FlushFile, 0),
           op_of(FsOp::Kind::FlushFolder, -1, "B/.partial"),
           op_of(FsOp::Kind::Rename, -1, "B/.partial", "B/done")};
  // No empty or partial file may show up under the new name, because the file and its folder are
  // flushed before the rename.
  EXPECT_EQ(outcomes(r, before, "B/done/M"), (std::set<std::string>{"absent", "manifest"}));
  // B is the parent of both the old and the new name, so this one flush settles the rename.
  r.ops.push_back(op_of(FsOp::Kind::FlushFolder, -1, "B"));
  // After the last flush every state of the whole run has the folder under its new name.
  for (const CrashState& state : reliability::crash_states(r, 1e6, 0, 1)) {
    // A stop before the last flush may still leave the old name, so only states that hold the
    // whole run are checked.
    if (state.prefix < r.ops.size()) continue;
    const FolderImage image = reliability::crash_image(r, state, before);
    EXPECT_EQ(image.files.count("B/done/M"), 1u);
    EXPECT_EQ(image.folders.count("B/.partial"), 0u);
  }
}

TEST(CrashModel, ASampleIsSeededAndHoldsTheEndsOfTheRun) {
  Recording r;
  r.initial["A"] = 0;
  // The writes overlap by one sector and none is flushed, so the possible states multiply with
  // each write until listing them all is out of reach.
  for (int k = 0; k < 40; ++k) r.ops.push_back(write(0, 512 * k, std::string(1024, 'x')));
  ASSERT_GT(reliability::count_states(r), 1e9);
  const auto first = reliability::crash_states(r, 2000, 300, 7);
  const auto again = reliability::crash_states(r, 2000, 300, 7);
  ASSERT_EQ(first.size(), 300u);
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(first[k].prefix, again[k].prefix);
    EXPECT_EQ(first[k].changed.size(), again[k].changed.size());
  }
  const auto ended = std::count_if(first.begin(), first.end(),
                                   [&](const CrashState& s) { return s.prefix == r.ops.size(); });
  // At least 30 of the 300 sampled states must hold the whole run, the point where the most
  // unflushed writes are open at once.
  EXPECT_GE(ended, 300 / 10);
}

TEST(CrashModel, TheRecorderKeepsAReplacedFileAsCopyFlushRenameAndFolderFlush) {
  TempDir dir;
  testing_support::write_file(dir.file("LEAGUE.DBI"), "old");
  reliability::RecordingFileSystem recorder(dir.path());
  {
    const sys::ScopedFileSystem installed(recorder);
    ASSERT_EQ(db::replace_file(dir.file("LEAGUE.DBI"), "new"), 0);
  }
  std::vector<FsOp::Kind> kinds;
  for (const FsOp& o : recorder.recording().ops) kinds.push_back(o.kind);
  using K = FsOp::Kind;
  // The order is the point of the test: the copy is flushed before the rename, so the new name
  // cannot lead to bytes that were not kept.
  EXPECT_EQ(kinds, (std::vector<K>{K::Create, K::Write, K::FlushFile, K::Rename, K::FlushFolder}));
  const Recording& r = recorder.recording();
  EXPECT_EQ(r.ops[3].to, "LEAGUE.DBI");
  // Paths are recorded relative to the recorder's folder, so the empty path is that folder itself.
  EXPECT_EQ(r.ops[4].path, "");
  // Old or new, never anything else, in every state.
  const FolderImage was{{}, {{"LEAGUE.DBI", "old"}}};
  EXPECT_EQ(outcomes(r, was, "LEAGUE.DBI"), (std::set<std::string>{"old", "new"}));
}

TEST(CrashModel, TheCheckerFailsDamageThatNoBackupMendsAndPutsBackOneThatDoes) {
  TempDir before;
  testing_support::DataSet data(before.path());
  reliability::build_data(data);
  data.write();
  // The checker takes its list of old findings from the undamaged folder, so the cut made below
  // counts as new damage.
  const reliability::CrashChecker checker(before.path());

  TempDir state;
  reliability::write_image(reliability::read_image(before.path()), state.path());
  // The player records the charter counts cut off after the first one.
  constexpr int kPlayerLength = 421;
  // This keeps 942 bytes: two whole records of 421 and the first 100 bytes of the third.
  std::filesystem::resize_file(state.file("PLAYER.DBR"), 2 * kPlayerLength + 100);
  EXPECT_EQ(checker.judge(state.path(), {}).kind, reliability::Verdict::Kind::Unrecoverable);
  // A backup named in the log that is not there fails too.
  const reliability::Verdict missing = checker.judge(state.path(), {{"20270101_000000_reindex"}, nullptr, ""});
  // The folder is also still damaged here, but promised backups are judged before the health
  // check, so the reason names the backup.
  EXPECT_NE(missing.why.find("missing"), std::string::npos) << missing.why;

  // judge may change the folder it is given and the file was cut, so the image is written again
  // before the second half.
  reliability::write_image(reliability::read_image(before.path()), state.path());
  // The backup is made while PLAYER.DBR is still whole; made after the cut, it would hold the
  // damage it has to mend.
  ASSERT_EQ(db::make_backup(state.path(), "zero-paid", {"PLAYER.DBR"}, 0).error, 0);
  std::filesystem::resize_file(state.file("PLAYER.DBR"), 2 * kPlayerLength + 100);
  EXPECT_EQ(checker.judge(state.path(), {}).kind, reliability::Verdict::Kind::FromBackup);
}

}  // namespace
