// DOS path texts resolved to host paths.

#include "system/dos_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace {

using sys::host_path;

class DosPath : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir(dir.file("Data").c_str(), 0755);
    touch("Data/Charter.dbr");
    touch("Data/league.DBR");
    touch("Data/LEAGUE.DBR");
  }
  void touch(const std::string& name) {
    ::close(::open(dir.file(name).c_str(), O_CREAT | O_WRONLY, 0644));
  }
  testing_support::TempDir dir;
};

TEST_F(DosPath, SeparatorsDriveLettersAndCase) {
  const std::string root = dir.path();
  struct Case {
    std::string dos;
    std::string host;
  } cases[] = {
      {root + "\\DATA\\CHARTER.DBR", root + "/Data/Charter.dbr"},
      {"C:" + root + "\\data\\charter.dbr", root + "/Data/Charter.dbr"},
      {"c:" + root + "/DATA/CHARTER.DBR", root + "/Data/Charter.dbr"},
      // The exact name wins; otherwise the first match in byte order.
      {root + "\\Data\\league.DBR", root + "/Data/league.DBR"},
      {root + "\\Data\\League.dbr", root + "/Data/LEAGUE.DBR"},
      // Names that do not exist, and everything below them, stay as typed.
      {root + "\\DATA\\NEW.DBI", root + "/Data/NEW.DBI"},
      {root + "\\Nowhere\\Charter.DBR", root + "/Nowhere/Charter.DBR"},
      // A data directory text ends with its separator.
      {root + "\\DATA\\", root + "/Data/"},
      // Nothing is expanded or folded beyond the names of one directory.
      {root + "\\DATA\\..\\DATA\\*.DBR", root + "/Data/../Data/*.DBR"},
      {root + "\\DATA\\C:X", root + "/Data/C:X"},
      {root + "\\DATA\\CHARTER.DBR" + std::string("\0\\X", 3), root + "/Data/Charter.dbr"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(host_path(c.dos), c.host) << c.dos;
}

TEST_F(DosPath, RelativeTextsResolveInTheWorkingDirectory) {
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  const std::string a = host_path("DATA\\CHARTER.DBR");
  const std::string b = host_path("C:data\\LEAGUE.dbr");
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_EQ(a, "Data/Charter.dbr");
  EXPECT_EQ(b, "Data/LEAGUE.DBR");
}

}  // namespace
