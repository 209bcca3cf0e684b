#pragma once
// The help file image, read whole from its file: a header record with the topic count, a directory of one record
// per topic and the text lines, all 56-byte records. Every read is checked against the
// bytes the file really had, so a damaged or hostile file shows blanks, never memory
// outside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace help {

inline constexpr int kRecordLength = 56;
inline constexpr int kNameLength = 20;

// Where a topic's text is: lines first .. first + count - 2 (count - 1 lines).
struct TopicText {
  int first = 0;
  int count = 0;
};

class HelpFile {
 public:
  // header: the first record as read (a short one counts what is there); body: the
  // bytes read after it. Record k of the body is buffer record k.
  HelpFile(std::string_view header, std::vector<std::uint8_t> body);

  // The topics the file has: the header's count, but never negative and never more
  // than the directory records present in the body.
  int topic_count() const { return topics_; }

  // Buffer record k (56 bytes); bytes outside the body read as blanks.
  std::string record(int k) const;
  // The 20-byte name field of buffer record k.
  std::string name(int k) const { return record(k).substr(0, kNameLength); }
  // Where topic t's text lies, from directory entry t even beyond the header's count;
  // an entry the body does not wholly hold gives no text.
  TopicText topic(int t) const;

 private:
  std::vector<std::uint8_t> body_;
  int topics_ = 0;
};

// Reads name + ".DAT" whole; nothing when it is not a regular file that can be read or
// its size is outside what the viewer takes (29 to 65535 bytes).
std::optional<HelpFile> read_help_file(std::string_view help_file);

}  // namespace help
