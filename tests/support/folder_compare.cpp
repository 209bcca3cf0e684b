// Comparing data folders, and today's edit stamp.
#include "support/folder_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace testing_support {

void expect_same_files(const Snapshot& got, const Snapshot& wanted) {
  // With equal counts, finding every wanted name below also proves that `got` has no extra file.
  ASSERT_EQ(got.size(), wanted.size());
  for (const auto& [name, bytes] : wanted) {
    ASSERT_TRUE(got.contains(name)) << name << " is missing";
    const std::string& now = got.at(name);
    // mismatch stops at the end of the shorter text, so a truncated file is reported as differing
    // from its own length on.
    const auto differ = std::ranges::mismatch(now, bytes).in1 - now.begin();
    EXPECT_TRUE(now == bytes) << name << " is not as expected from byte " << differ << " on ("
                              << now.size() << " bytes, " << bytes.size() << " expected)";
  }
}

std::string today_mmddyy() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%y", &local);
  return text;
}

}  // namespace testing_support
