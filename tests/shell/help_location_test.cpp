// The help text a start on its own uses: one the viewer cannot show is passed over.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "shell/help_location.h"
#include "support/fixtures.h"

namespace {

using testing_support::TempDir;

// A usable help text of one topic.
std::string usable_text() { return testing_support::help_bytes({{"TOPIC", {"line"}}}); }

// Candidates are named without ".DAT" and tried in order. The second is usable in each case, so
// getting it back shows that the first was rejected.
TEST(HelpLocation, PassesOverAStartingFolderTextTheViewerCannotShow) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
    {"missing", [](const std::string&) {}},
    {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    {"empty", [](const std::string& path) { testing_support::write_file(path, ""); }},
    {"over 65535 bytes",
     [](const std::string& path) {
       // The length 2 is given because the zero byte would otherwise end the string early. 2 +
       // 65534 = 65536 bytes, one more than the limit.
       testing_support::write_file(path, std::string("\x01\x00", 2) + std::string(65534, ' '));
     }},
#if !defined(_WIN32)
    {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
#endif
  };
  // The FIFO has no writer, so a check that simply opened it for reading would block and hang the
  // test.
  for (const Case& c : cases) {
    // A new folder per case keeps one case's LOCAL.DAT from being found by the next.
    const TempDir dir;
    c.make(dir.file("LOCAL.DAT"));
    testing_support::write_file(dir.file("INSTALLED.DAT"), usable_text());
    EXPECT_EQ(shell::first_usable_help({dir.file("LOCAL"), dir.file("INSTALLED")}),
              dir.file("INSTALLED"))
        << c.what;
  }
}

TEST(HelpLocation, AUsableStartingFolderTextComesFirst) {
  const TempDir dir;
  testing_support::write_file(dir.file("LOCAL.DAT"), usable_text());
  testing_support::write_file(dir.file("INSTALLED.DAT"), usable_text());
  EXPECT_EQ(shell::first_usable_help({dir.file("LOCAL"), dir.file("INSTALLED")}),
            dir.file("LOCAL"));
}

// The first candidate is missing and the second empty, so the result is the bare name "KESTREL",
// not either of the paths passed in.
TEST(HelpLocation, NoUsableTextLeavesTheStartingFolderName) {
  const TempDir dir;
  testing_support::write_file(dir.file("INSTALLED.DAT"), "");
  EXPECT_EQ(shell::first_usable_help({dir.file("LOCAL"), dir.file("INSTALLED")}), "KESTREL");
}

}  // namespace
