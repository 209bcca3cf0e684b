// The record files: whole records read and written by number on the open channels.
#include <cerrno>
#include <ctime>
#include <vector>

#include "base/control.h"
#include "base/run_errors.h"
#include "db/journal.h"
#include "db/records.h"
#include "db/specs.h"
#include "system/files.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace db {
namespace {

constexpr int kMaxRecordNumber = 32767;

// The record file that a channel of the six files is for; other channels name none.
std::string channel_path(const state::SharedState& s, int channel) {
  if (channel < 1 || channel > state::kFileCount) return {};
  return s.data_dir + std::string(file_name(channel - 1)) + ".DBR";
}

[[noreturn]] void fail(const state::SharedState& s, int channel, int number) {
  throw base::RuntimeError{number, channel_path(s, channel)};
}

// The open channel's descriptor; a channel that is not open is a bad file number.
const state::Channel& open_channel(const state::SharedState& s, int channel) {
  if (channel < 1 || channel >= state::kChannelCount || s.channels[channel].fd < 0) {
    fail(s, channel, base::kErrBadFileNameOrNumber);
  }
  return s.channels[channel];
}

// The record length the channel was opened with must be the file's.
int checked_length(const state::SharedState& s, int channel, int file) {
  check_file_number(file);
  int length = s.specs[file].record_length;
  if (length <= 0 || s.channels[channel].record_length != length)
    fail(s, channel, base::kErrBadRecordLength);
  return length;
}

void check_record_number(const state::SharedState& s, int channel, int record) {
  if (record < 1 || record > kMaxRecordNumber) fail(s, channel, base::kErrBadRecordNumber);
}

off_t record_offset(int record, int length) {
  return static_cast<off_t>(record - 1) * static_cast<off_t>(length);
}

// The record's bytes as the file holds them now.
std::string bytes_on_disk(int fd, off_t offset, int length) {
  std::string bytes(static_cast<std::size_t>(length), ' ');
  sys::IoResult r = sys::pread_full(fd, bytes.data(), bytes.size(), offset);
  return r.error == 0 ? bytes : std::string();
}

// A write that stopped part way leaves no half record: an appended record is cut off
// again, an overwritten one gets its old bytes back (as far as the disk still takes them).
void undo_partial_write(int fd, off_t offset, bool appending, const std::string& before) {
  const int saved = errno;
  if (appending) {
    sys::ftruncate(fd, offset);
  } else if (!before.empty()) {
    sys::pwrite_all(fd, before.data(), before.size(), offset);
  }
  errno = saved;
}

}  // namespace

// Reads one whole record into the record image; past the end it is all blanks.
void GETREC(state::SharedState& s, int channel, int file, int record) {
  const state::Channel& ch = open_channel(s, channel);
  int length = checked_length(s, channel, file);
  check_record_number(s, channel, record);
  std::string bytes(static_cast<std::size_t>(length), ' ');
  sys::IoResult r = sys::pread_full(ch.fd, bytes.data(), bytes.size(),
                                    record_offset(record, length));
  if (r.error != 0) fail(s, channel, sys::runtime_error_for_errno(r.error));
  unpack_record(s.specs[file], bytes, s.image[file]);
}

// Writes one whole record from the record image in a single write.
void PUTREC(state::SharedState& s, int channel, int file, int record) {
  const state::Channel& ch = open_channel(s, channel);
  int length = checked_length(s, channel, file);
  check_record_number(s, channel, record);
  const int records_now = record_count(s, channel);
  if (record > records_now + 1) fail(s, channel, base::kErrBadRecordNumber);
  // A start that handed over no stamp still dates the edit, never blanks a date field.
  std::string stamp = s.edit_stamp.empty() ? today_stamp() : s.edit_stamp;
  const state::FileSpec& spec = s.specs[file];
  std::string bytes = pack_record(spec, s.image[file], stamp);
  // The numbers and the stamp now stand in the raw texts as they were written.
  for (int f = 0; f <= spec.last_field; ++f) {
    if (spec.fields[f].type >= state::kTypeMoney) {
      s.image[file][f].raw = bytes.substr(static_cast<std::size_t>(spec.fields[f].offset),
                                          static_cast<std::size_t>(spec.fields[f].length));
    }
  }
  // Inside a job: the backup before the first write, the record as it was for the log.
  const std::string old_bytes = journal_before_record(s, ch.fd, file, record, length);
  const bool appending = record > records_now;
  const off_t offset = record_offset(record, length);
  const std::string before = appending || !old_bytes.empty() ? old_bytes
                                                             : bytes_on_disk(ch.fd, offset, length);
  sys::IoResult r = sys::pwrite_all(ch.fd, bytes.data(), bytes.size(), offset);
  if (r.error != 0) {
    if (r.done > 0) undo_partial_write(ch.fd, offset, appending, before);
    fail(s, channel, sys::runtime_error_for_errno(r.error));
  }
  // An appended record is new, whatever a partial record at the end held.
  journal_record_written(s, file, record, appending ? std::string() : old_bytes, bytes);
}

// Today's date as the three stored bytes.
std::string today_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string stored;
  stored.push_back(static_cast<char>(local.tm_year % 100));
  stored.push_back(static_cast<char>(local.tm_mon + 1));
  stored.push_back(static_cast<char>(local.tm_mday));
  return stored;
}

// Whole records in the file on the channel, from its size.
int record_count(const state::SharedState& s, int channel) {
  const state::Channel& ch = open_channel(s, channel);
  struct stat st {};
  if (sys::fstat(ch.fd, &st) != 0) fail(s, channel, sys::runtime_error_for_errno(errno));
  if (ch.record_length <= 0) return 0;
  return static_cast<int>(st.st_size / ch.record_length);
}

// Record numbers from index entries are checked with this before any read or write.
bool record_in_use(const state::SharedState& s, int file, int record) {
  if (file < 1 || file >= state::kFileCount) return false;
  int channel = file + 1;
  if (s.channels[channel].fd < 0) return false;
  return record >= 2 && record < s.counters[file].nx && record <= record_count(s, channel);
}

// Closes the six record files.
void close_record_files(state::SharedState& s) {
  for (int channel = 1; channel <= state::kFileCount; ++channel) {
    if (s.channels[channel].fd >= 0) sys::close(s.channels[channel].fd);
    s.channels[channel] = state::Channel{};
  }
}

}  // namespace db
