// The help text kestrel-sample writes (the installed copy is the same), read as the
// help viewer reads it: topics on what the program keeps and on its tools, and no
// advice to make a backup that the program makes itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "help/helpfile.h"
#include "support/fixtures.h"
#include "support/run_program.h"

namespace {

using testing_support::TempDir;

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Each topic's name with its text, the lines joined by spaces.
std::map<std::string, std::string> topics_of_the_sample_help() {
  TempDir dir;
  const std::string folder = dir.file("DATA");
  EXPECT_EQ(testing_support::run_program(SAMPLE_PROGRAM, {folder}).status, 0);
  const std::string bytes = testing_support::read_file(folder + "/KESTREL.DAT");
  const auto record = static_cast<std::size_t>(help::kRecordLength);
  if (bytes.size() < record) return {};
  const help::HelpFile file(bytes.substr(0, record), {bytes.begin() + record, bytes.end()});
  std::map<std::string, std::string> topics;
  for (int t = 1; t <= file.topic_count(); ++t) {
    const help::TopicText where = file.topic(t);
    std::string text;
    for (int k = where.first; k < where.first + where.count - 1; ++k)
      text += trimmed(file.record(k)) + " ";
    topics[trimmed(file.name(t))] = text;
  }
  return topics;
}

TEST(HelpText, HasATopicOnEachThingTheProgramKeepsAndEachTool) {
  const auto topics = topics_of_the_sample_help();
  const struct {
    const char* topic;
    std::vector<const char*> says;
  } cases[] = {
      {"BACKUPS", {"BACKUP", "MANIFEST", "newest 20", "kestrel-restore"}},
      {"CHANGE LOG", {"KESTREL.LOG", "old and new value"}},
      {"KESTREL-RESTORE", {"kestrel-restore DIR ", "kestrel-restore DIR 3", "KESTREL runs"}},
      {"KESTREL-CHECK", {"kestrel-check DIR ", "kestrel-check --json DIR", "only reads"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    const auto topic = topics.find(c.topic);
    ASSERT_NE(topic, topics.end());
    for (const char* words : c.says)
      EXPECT_NE(topic->second.find(words), std::string::npos) << words;
  }
}

// Before each job the program copies the files itself: no sentence asks the user to.
TEST(HelpText, NeverAsksForABackupBeforeAJob) {
  const auto topics = topics_of_the_sample_help();
  ASSERT_FALSE(topics.empty());
  for (const auto& [name, text] : topics) {
    std::string sentence;
    for (char c : lower(text)) {
      sentence.push_back(c);
      if (c != '.' && c != '!') continue;
      const bool asks = sentence.find("back up your") != std::string::npos ||
                        sentence.find("backup your") != std::string::npos;
      EXPECT_FALSE(asks && sentence.find("before") != std::string::npos) << name << ":" << sentence;
      sentence.clear();
    }
  }
}

}  // namespace
