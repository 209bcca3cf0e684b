// Reindexing one file: its index and deleted-record list rebuilt from its records.
#include "db/reindex_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "base/control.h"
#include "db/charter.h"
#include "db/index.h"
#include "db/journal.h"
#include "db/records.h"
#include "db/replace_file.h"
#include "db/specs.h"
#include "system/dos_path.h"
#include "system/files.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace db {
namespace {

// The list is replaced whole, which the host allows even over a read-only file; a
// list the user may not write is refused here as opening it for writing would be.
int writable(const std::string& host) {
  int fd = sys::open_file(host, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  sys::close(fd);
  return 0;
}

// Why a deleted-record list cannot be updated in place, or "" when it can: it is
// missing, has no whole count record or is cut inside a record. A longer list than the
// new one is sound: its tail is left from an earlier, longer list.
std::string deleted_list_damage(bool exists, const std::string& bytes) {
  if (!exists) return "missing";
  if (bytes.size() < 2 || bytes.size() % 2 != 0)
    return std::to_string(bytes.size()) + " bytes, cut short";
  return "";
}

bool file_exists(const std::string& host) {
  struct stat st {};
  return sys::stat(host, &st) == 0 || errno != ENOENT;
}

// The deleted-record list in memory: 2-byte records, record 1 the count. Records
// beyond the new list keep the bytes of an older, longer one; a damaged list is made
// anew, exactly as long as the new list.
class DeletedList {
 public:
  explicit DeletedList(std::string host) : host_(std::move(host)) {
    const bool exists = file_exists(host_);
    if (int err = read_whole_file(host_, bytes_); err != 0) fail(err);
    if (int err = writable(host_); err != 0) fail(err);
    damage_ = deleted_list_damage(exists, bytes_);
    if (!damage_.empty()) bytes_.clear();
  }
  // The new list over the first records of the old one.
  void write_over(const std::string& list) {
    if (bytes_.size() < list.size()) bytes_.resize(list.size(), '\0');
    bytes_.replace(0, list.size(), list);
  }
  // The list replaces the old file whole.
  const std::string& path() const { return host_; }
  // Why the list was made anew; "" when it was updated.
  const std::string& damage() const { return damage_; }
  void save() {
    if (int err = replace_file(host_, bytes_); err != 0) fail(err);
  }

 private:
  [[noreturn]] static void fail(int err) {
    throw base::RuntimeError{sys::runtime_error_for_errno(err)};
  }
  std::string host_;
  std::string bytes_;
  std::string damage_;
};

constexpr std::int64_t kIndexMax = 65000;

// Why the index file is no index of the file's capacity, or "" when it is one (or
// cannot be one at all: more than 65000 bytes, which writing it reports).
std::string index_damage(const std::string& host, std::int64_t expected) {
  if (expected > kIndexMax) return "";
  struct stat st {};
  if (sys::stat(host, &st) != 0) return errno == ENOENT ? "missing" : "";
  if (!S_ISREG(st.st_mode) || st.st_size == expected) return "";
  return std::to_string(st.st_size) + " bytes, " + std::to_string(expected) + " expected";
}

// Loads the old index as SELECTFILE does, or, for a damaged one, starts from blank
// entries: the new file then has no bytes left over from the old one.
std::string load_old_index(state::SharedState& s, const std::string& index_host,
                           ReindexTeller& teller) {
  make_current(s);
  const std::int64_t expected = static_cast<std::int64_t>(s.cur_max_records) * s.cur_entry_length;
  std::string damage = index_damage(index_host, expected);
  if (!damage.empty() || expected > kIndexMax) {
    std::fill(s.index_buffer.begin(), s.index_buffer.end(), ' ');
    return damage;
  }
  s.file_error = READINDEX(s.data_dir + s.file_name + ".DBI", s.index_buffer, s.cur_entry_length,
                           s.cur_max_records);
  if (s.file_error != 0) teller.index_unreadable(s);
  return "";
}

// A damaged index replaced whole by the new one of the size its capacity gives.
int rebuild_index(const std::string& host, std::span<const std::uint8_t> buffer) {
  const std::string contents(buffer.begin(), buffer.end());
  if (int err = replace_file(host, contents); err != 0) return sys::file_error_for_errno(err);
  return sys::kFileOk;
}

// The file's counts in the change log.
void log_counts(state::SharedState& s, int nt, int d, int left_out) {
  std::string text = "reindexed " + s.file_name + ": " + std::to_string(nt) + " live records, " +
                     std::to_string(d) + " deleted records";
  if (left_out > 0) text += ", " + std::to_string(left_out) + " not indexed";
  if (s.file_error != 0) text += ", index not written (error " + std::to_string(s.file_error) + ")";
  journal_note(s, text);
}

// How many entries the current file's index takes: its capacity, as far as the index
// buffer holds them.
int index_capacity(const state::SharedState& s) {
  const int length = s.cur_entry_length;
  if (length <= 0) return 0;
  return std::min<int>(s.cur_max_records, static_cast<int>(s.index_buffer.size()) / length);
}

// Records 2 .. NX - 1 of the current file read into the scan, each live one told.
FileScan scan_file(state::SharedState& s, int f, int capacity, ReindexTeller& teller) {
  RecordScan scan(f, s.cur_entry_length, capacity);
  const int last = s.cur_nx - 1;
  for (int r = 2; r <= last; ++r) {
    GETREC(s, s.channel, f, r);
    if (scan.take(r, s.image[f])) teller.taken(s, r);
  }
  return scan.finish();
}

// The entries over the first ones of the index buffer, written over the old index or,
// for a damaged one, in its place; a failure is told.
void write_index(state::SharedState& s, const std::string& base, const std::string& index_host,
                 const std::string& index_damage, const FileScan& scan, ReindexTeller& teller) {
  std::ranges::copy(scan.entries, s.index_buffer.begin());
  journal_before_write(s, index_host);
  if (index_damage.empty()) {
    s.file_error = WRITEINDEX(base + ".DBI", s.index_buffer, s.cur_entry_length, s.cur_max_records);
  } else {
    s.file_error = rebuild_index(index_host, s.index_buffer);
  }
  if (s.file_error != 0) teller.index_not_written(s);
}

void save_deleted_list(state::SharedState& s, DeletedList& deleted, const FileScan& scan) {
  deleted.write_over(scan.deleted_list);
  journal_before_write(s, deleted.path());
  deleted.save();
}

// The live count goes into the charter; PLAYER and ADULTS are in index order 1 again.
void save_counters(state::SharedState& s, int f, int indexed) {
  s.counters[f].nt = indexed;
  if (f == state::ADULTS || f == state::PLAYER) s.counters[f].ix = 1;
  SAVECOUNTERS(s);
}

// The files made anew, then the counts, in the change log.
void log_file(state::SharedState& s, const std::string& index_damage, const DeletedList& deleted,
              const FileScan& scan) {
  if (!index_damage.empty() && s.file_error == 0) {
    journal_note(s, "rebuilt " + s.file_name + ".DBI (" + index_damage + ")");
  }
  if (!deleted.damage().empty())
    journal_note(s, "rebuilt " + s.file_name + ".DEL (" + deleted.damage() + ")");
  log_counts(s, scan.indexed, scan.deleted, scan.left_out);
}

}  // namespace

// Scan, write the index and the deleted-record list, save the count.
void reindex_file(state::SharedState& s, int f, ReindexTeller& teller) {
  s.file = f;
  s.channel = f + 1;
  const std::string base = s.data_dir + std::string(file_name(f));
  const std::string index_host = sys::host_path(base + ".DBI");
  const std::string index_damage = load_old_index(s, index_host, teller);
  teller.started(s, f);

  DeletedList deleted(sys::host_path(base + ".DEL"));
  const int capacity = index_capacity(s);
  const FileScan scan = scan_file(s, f, capacity, teller);
  write_index(s, base, index_host, index_damage, scan, teller);
  save_deleted_list(s, deleted, scan);
  teller.finished(s, f, scan, capacity);

  save_counters(s, f, scan.indexed);
  log_file(s, index_damage, deleted, scan);
}

}  // namespace db
