// The help file image: every read stays inside the bytes the file had.

#include <gtest/gtest.h>

#include "help/helpfile.h"

namespace {

using help::HelpFile;

std::string le16(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

std::string header(int topics) { return le16(topics) + std::string(54, '\0'); }

// A directory entry: name, first line, line count, padding to 56.
std::string entry(std::string name, int first, int count) {
  name.resize(20, ' ');
  return name + le16(first) + le16(count) + std::string(32, '.');
}

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(HelpFile, ReadsDirectoryAndLines) {
  const std::string line(56, 'L');
  const HelpFile file(header(1), bytes(entry("FIRST", 3, 2) + std::string(56, ' ') + line));
  EXPECT_EQ(file.topic_count(), 1);
  EXPECT_EQ(file.name(1), "FIRST" + std::string(15, ' '));
  EXPECT_EQ(file.topic(1).first, 3);
  EXPECT_EQ(file.topic(1).count, 2);
  EXPECT_EQ(file.record(3), line);
}

TEST(HelpFile, TopicCountIsLimitedToTheDirectoryTheFileHas) {
  struct Case {
    int declared;
    int records;  // whole records in the body
    int extra;    // bytes of a partial record after them
    int topics;
  };
  for (const Case& c : {Case{3, 5, 0, 3}, Case{9, 2, 0, 2}, Case{9, 2, 55, 2}, Case{-5, 4, 0, 0},
                        Case{0x8000, 4, 0, 0}, Case{32767, 0, 10, 0}, Case{1, 0, 0, 0}}) {
    const HelpFile file(
        header(c.declared),
        std::vector<std::uint8_t>(static_cast<std::size_t>(c.records * 56 + c.extra), 'x'));
    EXPECT_EQ(file.topic_count(), c.topics) << c.declared << " " << c.records;
  }
  EXPECT_EQ(HelpFile("", {}).topic_count(), 0);
  EXPECT_EQ(HelpFile("\x05", bytes(std::string(56 * 9, ' '))).topic_count(), 0);  // one header byte
}

TEST(HelpFile, RecordsOutsideTheImageAreBlank) {
  const std::string body = std::string(56, 'A') + std::string(56, 'B') + "CCCC";
  const HelpFile file(header(1), bytes(body));
  EXPECT_EQ(file.record(1), std::string(56, 'A'));
  EXPECT_EQ(file.record(2), std::string(56, 'B'));
  EXPECT_EQ(file.record(3), "CCCC" + std::string(52, ' '));  // what the short read gave
  for (int k : {0, -1, 4, 1000, 32767, -32768})
    EXPECT_EQ(file.record(k), std::string(56, ' ')) << k;
  EXPECT_EQ(file.name(4), std::string(20, ' '));
}

TEST(HelpFile, TopicsOutsideTheDirectoryHaveNoText) {
  const HelpFile file(header(5), bytes(entry("ONLY", -3, 32767)));
  EXPECT_EQ(file.topic_count(), 1);
  EXPECT_EQ(file.topic(1).first, -3);  // signed 16-bit fields, bounds checked when read
  EXPECT_EQ(file.topic(1).count, 32767);
  for (int t : {0, 2, 5, -1}) {
    EXPECT_EQ(file.topic(t).first, 0) << t;
    EXPECT_EQ(file.topic(t).count, 0) << t;
  }
}

}  // namespace
