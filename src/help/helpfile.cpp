// The help file image and its bounds-checked reading.

#include "help/helpfile.h"

#include <algorithm>

namespace help {
namespace {

// A 16-bit little-endian signed integer at a byte offset of a record.
int word_at(std::string_view record, std::size_t at) {
  const auto lo = static_cast<std::uint8_t>(record[at]);
  const auto hi = static_cast<std::uint8_t>(record[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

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

}  // namespace help
