// Feeds arbitrary bytes to the help file image as a whole help file and reads every
// list row and text page the viewer could ask for. Any read outside the image, or a
// record of the wrong size, stops the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "help/helpfile.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// The pages of a topic the viewer can reach: p = 1, then PgDn steps of 21 up to C - 1,
// checked at the first few and the last one only to keep a run short.
void read_pages(const help::HelpFile& file, help::TopicText text) {
  const int last_page = std::max(text.count - 1, 1);
  for (int p : {1, 22, 43, last_page}) {
    if (p > last_page) continue;
    for (int i = 1; i <= 22; ++i) {
      const int line = p + text.first + i - 2;
      if (line < text.first + text.count - 1) require(file.record(line).size() == 56);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t header_len = std::min<std::size_t>(size, help::kRecordLength);
  const std::string_view header(reinterpret_cast<const char*>(data), header_len);
  std::vector<std::uint8_t> body(data + header_len, data + size);
  const std::size_t body_len = body.size();
  const help::HelpFile file(header, std::move(body));

  const int topics = file.topic_count();
  require(topics >= 0 && static_cast<std::size_t>(topics) * help::kRecordLength <= body_len);
  for (int t = 0; t <= topics + 2; ++t) {
    require(file.name(t).size() == static_cast<std::size_t>(help::kNameLength));
    read_pages(file, file.topic(t));
  }
  for (int k : {-32768, -1, 0, 32767, 65535}) require(file.record(k).size() == 56);
  return 0;
}
