// The change log: record changes as the form shows them, appended one line per write.
#include "db/change_log.h"
#include "system/sys_flags.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "db/records.h"
#include "db/utf8_text.h"
#include "system/sys_io.h"
#include "toolkit/datestr.h"
#include "toolkit/numform.h"

namespace db {
namespace {

std::string without_trailing_blanks(std::string text) {
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string without_outer_blanks(std::string text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return without_trailing_blanks(text.substr(start));
}

// The value between quotes, quotes inside doubled.
std::string quoted(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string_view field_bytes(const state::FieldSpec& field, std::string_view record) {
  auto offset = static_cast<std::size_t>(field.offset);
  if (offset >= record.size()) return {};
  return record.substr(offset, static_cast<std::size_t>(field.length));
}

}  // namespace

std::string log_time(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  std::array<char, 32> text{};
  std::size_t n = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text.data(), n);
}

// Decoded by the field's type as the record form decodes the record image.
std::string shown_value(const state::FieldSpec& field, std::string_view bytes) {
  state::FileSpec one;
  one.field_count = 1;
  one.last_field = 0;
  one.record_length = field.length;
  one.fields[0] = field;
  one.fields[0].offset = 0;
  std::string record(bytes);
  record.resize(static_cast<std::size_t>(field.length), ' ');
  state::RecordImage image{};
  unpack_record(one, record, image);
  const state::FieldValue& value = image[0];
  switch (field.type) {
    case state::kTypeDate:
    case state::kTypeStamp: return toolkit::DATESTR(value.raw);
    case state::kTypeInteger:
    case state::kTypeWhole:
      return without_outer_blanks(toolkit::NUMFORM(field.picture, value.integer));
    case state::kTypeMoney:
    case state::kTypeDecimal:
    case state::kTypeComputed:
      return without_outer_blanks(toolkit::NUMFORM(field.picture, value.real));
    default: return utf8_text(without_trailing_blanks(value.raw));
  }
}

namespace {

std::string field_label(const state::FieldSpec& field) {
  return utf8_text(without_trailing_blanks(field.label));
}

// Every field a new record was written with, blank ones left out.
std::string describe_new(const state::FileSpec& spec, std::string_view bytes) {
  std::string out = "new record";
  for (int f = 0; f <= spec.last_field; ++f) {
    const state::FieldSpec& field = spec.fields[static_cast<std::size_t>(f)];
    std::string_view value = field_bytes(field, bytes);
    if (value.find_first_not_of(' ') == std::string_view::npos) continue;
    out += "; " + field_label(field) + " " + quoted(shown_value(field, value));
  }
  return out;
}

}  // namespace

// Field by field, by bytes: what is shown may look the same for different bytes.
std::string describe_changes(const state::FileSpec& spec, std::string_view old_bytes,
                             std::string_view new_bytes) {
  if (old_bytes.empty()) return describe_new(spec, new_bytes);
  std::string out;
  for (int f = 0; f <= spec.last_field; ++f) {
    const state::FieldSpec& field = spec.fields[static_cast<std::size_t>(f)];
    std::string_view old_value = field_bytes(field, old_bytes);
    std::string_view new_value = field_bytes(field, new_bytes);
    if (old_value == new_value) continue;
    if (!out.empty()) out += "; ";
    out += field_label(field) + " " + quoted(shown_value(field, old_value)) + " -> " +
           quoted(shown_value(field, new_value));
  }
  return out.empty() ? std::string(kNoChange) : out;
}

ChangeLog::~ChangeLog() {
  if (fd_ >= 0) sys::close(fd_);
}

// Opened on the first line; each line goes out in one append.
int ChangeLog::append(std::string_view line) {
  if (fd_ < 0) {
    // The log is the program's own: a link or a FIFO in its place is refused, and so is
    // a file with another name too (a hard link to a file elsewhere).
    fd_ = sys::open_file(path_, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return errno;
    struct stat st {};
    if (sys::fstat(fd_, &st) != 0 || st.st_nlink > 1) {
      const int err = st.st_nlink > 1 ? EMLINK : errno;
      sys::close(fd_);
      fd_ = -1;
      return err;
    }
  }
  std::string text(line);
  text.push_back('\n');
  sys::IoResult r = sys::write_all(fd_, text.data(), text.size());
  // A line cut short (a full disk) is taken back, so the next one starts a line of its own.
  if (r.error != 0 && r.done > 0) {
    struct stat st {};
    const auto done = static_cast<off_t>(r.done);
    if (sys::fstat(fd_, &st) == 0 && st.st_size >= done) {
      sys::ftruncate(fd_, st.st_size - done);
    }
  }
  return r.error;
}

}  // namespace db
