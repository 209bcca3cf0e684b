// Checking a data directory against the versions its files may have.
#include "support/file_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "db/backup.h"
#include "db/change_log.h"
#include "db/restore.h"
#include "db/specs.h"
#include "state/shared_state.h"
#include "support/fixtures.h"
#include "system/folder_lock.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// Decides whether a data directory is sound after a run that may have been cut short. An
// Expectation holds the old files and gathers the permitted new ones through allow, from a
// finished run's snapshot or from what a FaultFileSystem recorded. Then damage takes a fresh
// snapshot and reports what matches neither. Record files are judged record by record, so old and
// new records may stand side by side, while other files must match as a whole. Calls to allow
// belong before damage, which changes nothing itself.
std::string name_of(const std::string& host_path) {
  return fs::path(host_path).filename().string();
}

// The index counts from 0: with length 128, index 2 starts at byte 256. Past the end the result is
// empty, which lets callers treat a record the old file never had as simply different.
std::string record_at(const std::string& bytes, long index, int length) {
  const std::size_t at = static_cast<std::size_t>(index) * static_cast<std::size_t>(length);
  if (at >= bytes.size()) return "";
  return bytes.substr(at, static_cast<std::size_t>(length));
}

// The charter's counters are saved after each file of a reindex: a charter record is
// sound when each of its fields is the old or a new field.
bool charter_fields_sound(const std::string& now, const std::string& old,
                          const std::set<std::string>& versions) {
  const state::FileSpec spec = db::make_spec(state::CHARTER, 1);
  for (int f = 0; f <= spec.last_field; ++f) {
    const auto& field = spec.fields[static_cast<std::size_t>(f)];
    const auto at = static_cast<std::size_t>(field.offset);
    const auto len = static_cast<std::size_t>(field.length);
    // An old record too short for the field, as when the record is new, cannot vouch for it; then
    // only the new versions can. The current record must be whole, which record_damage checks
    // first, because compare throws when the offset lies past the end.
    bool ok = old.size() >= at + len && now.compare(at, len, old, at, len) == 0;
    for (const std::string& v : versions) ok = ok || now.compare(at, len, v, at, len) == 0;
    if (!ok) return false;
  }
  // Bytes outside the fields stay as they were.
  return true;
}

}  // namespace

// The match is exact, including case. A result of -1 sends callers to whole-file comparison, and
// such a number must not be used to look up a record length.
int record_file_number(const std::string& name) {
  for (int f = state::CHARTER; f < state::kFileCount; ++f) {
    if (name == std::string(db::file_name(f)) + ".DBR") return f;
  }
  return -1;
}

// Files beyond any size the suite's formats allow are kept as their size only.
constexpr std::uintmax_t kLargestRead = 64u << 20;

// Looks at the top level only, so the contents of subfolders are not included.
Snapshot snapshot(const std::string& dir) {
  Snapshot files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    // The lock file names the process holding the folder; it is no data.
    if (name == "KESTREL.LCK") continue;
    // A file of exactly 67108864 bytes is still read; one byte more gives "<67108865 bytes>", and
    // two such files then compare by size alone.
    const std::uintmax_t size = entry.file_size();
    files[name] = size > kLargestRead ? "<" + std::to_string(size) + " bytes>"
                                      : read_file(entry.path().string());
  }
  return files;
}

Snapshot data_snapshot(const std::string& dir) {
  Snapshot files = snapshot(dir);
  std::erase_if(files, [](const auto& f) { return !db::is_suite_data_file(f.first); });
  return files;
}

void Expectation::allow(const Snapshot& finished) {
  for (const auto& [name, bytes] : finished) {
    const int file = record_file_number(name);
    if (file < 0) {
      files_[name].insert(bytes);
      continue;
    }
    const int length = db::record_length(file);
    // A file absent from the old state counts as empty, so all of its records are taken as new.
    const std::string& old = old_.count(name) ? old_.at(name) : std::string();
    for (long r = 0; static_cast<std::size_t>(r) * length < bytes.size(); ++r) {
      std::string now = record_at(bytes, r, length);
      // Unchanged records need no entry, since record_damage accepts the old version by itself.
      if (now != record_at(old, r, length)) records_[name][r].insert(std::move(now));
    }
  }
}

void Expectation::allow(const FaultFileSystem& recorded) {
  for (const auto& [path, writes] : recorded.record_writes()) {
    // Recorded paths are full host paths, while snapshots use bare file names.
    const std::string name = name_of(path);
    const int file = record_file_number(name);
    if (file < 0) continue;
    const int length = db::record_length(file);
    for (const auto& [offset, versions] : writes) {
      for (const std::string& v : versions) {
        // Only a write of exactly one record at a record boundary is a version: with length 128,
        // 128 bytes at offset 256 become record 2, counted from 0. Writes of other sizes or
        // positions permit nothing.
        if (v.size() == static_cast<std::size_t>(length) && offset % length == 0) {
          records_[name][static_cast<long>(offset / length)].insert(v);
        }
      }
    }
  }
  for (const auto& [path, versions] : recorded.replaced_files()) {
    files_[name_of(path)].insert(versions.begin(), versions.end());
  }
}

// Expects the name of a record file. Returns the first damage found, or an empty string.
std::string Expectation::record_damage(const std::string& name, const std::string& now) const {
  const int file = record_file_number(name);
  const int length = db::record_length(file);
  // Comes first so that each record cut out below has its full length.
  if (now.size() % static_cast<std::size_t>(length) != 0) {
    return name + ": " + std::to_string(now.size()) + " bytes is not whole records (torn tail)";
  }
  const std::string& old = old_.count(name) ? old_.at(name) : std::string();
  const auto versions_of = records_.find(name);
  static const std::set<std::string> kNone;
  for (long r = 0; static_cast<std::size_t>(r) * length < now.size(); ++r) {
    const std::string rec = record_at(now, r, length);
    const std::string was = record_at(old, r, length);
    if (rec == was) continue;
    const std::set<std::string>* versions = &kNone;
    if (versions_of != records_.end()) {
      auto it = versions_of->second.find(r);
      if (it != versions_of->second.end()) versions = &it->second;
    }
    if (versions->count(rec) != 0) continue;
    // Last resort for the charter alone, where one record may mix old and new fields.
    if (file == state::CHARTER && charter_fields_sound(rec, was, *versions)) continue;
    // The message counts records from 1, the loop from 0.
    return name + ": record " + std::to_string(r + 1) + " is neither its old nor a new version";
  }
  return "";
}

std::vector<std::string> Expectation::damage(const std::string& dir, bool copies_may_stay) const {
  std::vector<std::string> found;
  const Snapshot now = snapshot(dir);
  // Backup folders are checked on their own, because the snapshot leaves out folders.
  for (const std::string& folder : db::list_backups(dir)) {
    db::BackupInfo info;
    if (std::string why = db::check_backup(dir, folder, info); !why.empty()) {
      found.push_back("backup " + folder + ": " + why);
    }
  }
  for (const auto& [name, bytes] : now) {
    // The change log differs from run to run (its times); it must hold whole lines.
    if (name == db::kLogName) {
      // Only the final byte is looked at; an empty log passes, and so does one that was not there
      // before.
      if (!bytes.empty() && bytes.back() != '\n') found.push_back(name + ": a torn last line");
      continue;
    }
    // The lock file names the run that held the folder, nothing of the data.
    if (name == sys::kLockName) continue;
    const bool known = old_.count(name) || files_.count(name) || records_.count(name);
    // Working copies are excused only on request and only under unknown names; a known name is
    // still compared.
    if (!known && copies_may_stay && name.find(".new-") != std::string::npos) continue;
    if (!known) {
      found.push_back(name + ": a file that was not there before");
      continue;
    }
    if (record_file_number(name) >= 0) {
      if (std::string d = record_damage(name, bytes); !d.empty()) found.push_back(d);
      continue;
    }
    const bool is_old = old_.count(name) && old_.at(name) == bytes;
    const bool is_new = files_.count(name) && files_.at(name).count(bytes);
    if (!is_old && !is_new) found.push_back(name + ": neither the old file nor a new one");
  }
  // The loop above sees only files that exist, so lost ones must be looked for from the old side.
  for (const auto& [name, bytes] : old_) {
    if (!now.count(name)) found.push_back(name + ": missing");
  }
  return found;
}

void expect_same_files(const Snapshot& got, const Snapshot& wanted) {
  // With equal counts, finding each wanted name also proves there is no extra file. A failed
  // ASSERT leaves only this function, and the calling test runs on.
  ASSERT_EQ(got.size(), wanted.size());
  for (const auto& [name, bytes] : wanted) {
    ASSERT_TRUE(got.contains(name)) << name << " is missing";
    const std::string& now = got.at(name);
    // The first differing position: "abc" against "abXc" gives 2. If one is the start of the
    // other, it is the shorter length.
    const auto differ = std::ranges::mismatch(now, bytes).in1 - now.begin();
    // Compares inside EXPECT_TRUE so that a failure prints the position and sizes, not the whole
    // contents.
    EXPECT_TRUE(now == bytes) << name << " is not as expected from byte " << differ << " on ("
                              << now.size() << " bytes, " << bytes.size() << " expected)";
  }
}

std::string today_text() {
  const std::time_t now = std::time(nullptr);
  // The text takes eight characters and a terminator, in local time.
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%y", std::localtime(&now));
  return text;
}

}  // namespace testing_support
