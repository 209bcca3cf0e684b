// The help file image, read whole from its file, and its bounds-checked reading.

#include "help/helpfile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/files.h"

namespace help {
namespace {

// A 16-bit little-endian signed integer at a byte offset of a record.
int word_at(std::string_view record, std::size_t at) {
  const auto lo = static_cast<std::uint8_t>(record[at]);
  const auto hi = static_cast<std::uint8_t>(record[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

constexpr std::int64_t kMinFileSize = 29;
constexpr std::int64_t kMaxFileSize = 65535;

// An open help file, closed on every way out.
class OpenFile {
 public:
  explicit OpenFile(int handle) : handle_(handle) {}
  ~OpenFile() { sys::FCLOSE(handle_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int handle() const { return handle_; }

 private:
  int handle_;
};

}  // namespace

HelpFile::HelpFile(std::string_view header, std::vector<std::uint8_t> body)
    : body_(std::move(body)) {
  const int declared = header.size() >= 2 ? word_at(header, 0) : 0;
  const int whole_records = static_cast<int>(body_.size() / kRecordLength);
  topics_ = std::clamp(declared, 0, whole_records);
}

std::string HelpFile::record(int k) const {
  std::string out(kRecordLength, ' ');
  if (k < 1) return out;
  const std::size_t start = static_cast<std::size_t>(k - 1) * kRecordLength;
  if (start >= body_.size()) return out;
  const std::size_t len = std::min<std::size_t>(kRecordLength, body_.size() - start);
  std::copy_n(body_.begin() + static_cast<std::ptrdiff_t>(start), len, out.begin());
  return out;
}

// Directory entry t whatever the header's count says (a count of 0 or less still opens
// at topic 1), as long as the body holds the whole entry.
TopicText HelpFile::topic(int t) const {
  if (t < 1 || static_cast<std::size_t>(t) * kRecordLength > body_.size()) return {};
  const std::string entry = record(t);
  return {word_at(entry, 20), word_at(entry, 22)};
}

std::optional<HelpFile> read_help_file(std::string_view help_file) {
  if (help_file.empty()) return std::nullopt;
  const std::string path = std::string(help_file) + ".DAT";
  int handle = -1;
  int error = 0;
  sys::FOPEN(path, sys::kAccessRead, 0, handle, error);
  if (error != sys::kFileOk) return std::nullopt;
  const OpenFile file(handle);

  std::string header(kRecordLength, '\0');
  int done = 0;
  sys::FREADSTR(file.handle(), header, done, error);
  if (error > 0) return std::nullopt;
  header.resize(static_cast<std::size_t>(std::clamp(done, 0, kRecordLength)));

  const std::int64_t size = sys::FSIZE(file.handle());
  if (size < kMinFileSize || size > kMaxFileSize) return std::nullopt;

  // Asking for the whole size reads all there is after the header; what a short read
  // leaves out is simply not in the image.
  std::vector<std::uint8_t> body(static_cast<std::size_t>(size));
  done = 0;
  sys::FREAD(file.handle(), body, done, error);
  if (error > 0) return std::nullopt;
  body.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(done, 0, size)));
  return HelpFile(header, std::move(body));
}

}  // namespace help
