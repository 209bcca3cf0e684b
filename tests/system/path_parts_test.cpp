// A host path cut into its folder and its name.

#include "system/path_parts.h"

#include <gtest/gtest.h>

namespace {

TEST(PathParts, FolderAndNameOfEachKindOfPath) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/data/league/KESTREL.LOG", "/data/league", "KESTREL.LOG"},
      {"league/TEAMS.DBR", "league", "TEAMS.DBR"},
      {"TEAMS.DBR", ".", "TEAMS.DBR"},       // no folder named: the working one
      {"/KESTREL.LOG", "/", "KESTREL.LOG"},  // the root keeps its separator
      {"/data/", "/data", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sys::directory_of(c.path), c.folder) << c.path;
    EXPECT_EQ(sys::base_name(c.path), c.name) << c.path;
  }
}

}  // namespace
