// Paths as they are shown: one separator per system, folders whole where asked.

#include "system/shown_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Checks how a folder and a name are joined for display and how a folder is written out in full.
// The rows differ by system because a backslash separates names only on Windows and is an ordinary
// character elsewhere. Whole paths are compared with texts built from the current directory, so
// the result does not depend on where the tests run.
struct Joined {
  const char* folder;
  const char* name;
  const char* shown;
};

TEST(ShownPath, ANameInAFolderIsJoinedByTheSystemsOwnSeparator) {
#if defined(_WIN32)
  const Joined cases[] = {
      {"C:\\LEAGUE", "CHARTER.DBR", "C:\\LEAGUE\\CHARTER.DBR"},
      {"C:\\LEAGUE\\", "CHARTER.DBR", "C:\\LEAGUE\\CHARTER.DBR"},
      {"C:/LEAGUE/", "CHARTER.DBR", "C:\\LEAGUE\\CHARTER.DBR"},  // as KS.INI may write it
      {"Z:\\tmp\\data/x", "BACKUP", "Z:\\tmp\\data\\x\\BACKUP"},
      {"data", "BACKUP", "data\\BACKUP"},
      {"", "BACKUP", "BACKUP"},
  };
#else
  const Joined cases[] = {
      {"/home/league", "CHARTER.DBR", "/home/league/CHARTER.DBR"},
      {"/home/league/", "CHARTER.DBR", "/home/league/CHARTER.DBR"},
      {"data", "BACKUP", "data/BACKUP"},
      {"odd\\name", "BACKUP", "odd\\name/BACKUP"},  // no separator on Unix
      {"", "BACKUP", "BACKUP"},
  };
#endif
  for (const Joined& c : cases) EXPECT_EQ(sys::in_folder(c.folder, c.name), c.shown) << c.folder;
}

TEST(ShownPath, AFolderIsShownWholeEndingInTheSeparatorOnce) {
  const std::string here = std::filesystem::current_path().string();
  const std::string sep(1, sys::kSeparator);
  EXPECT_EQ(sys::shown_folder("."), here + sep);
  EXPECT_EQ(sys::shown_folder("DATA/"), here + sep + "DATA" + sep);
  // The test makes no sub folder: the dot and the "sub/.." pair are dropped from the text, leaving
  // DATA, and BACKUP is added with one closing separator.
  EXPECT_EQ(sys::shown_folder("DATA/./sub/..", "BACKUP"), here + sep + "DATA" + sep + "BACKUP" + sep);
  EXPECT_EQ(sys::shown_path("DATA", "KESTREL.LOG"), here + sep + "DATA" + sep + "KESTREL.LOG");
#if defined(_WIN32)
  EXPECT_EQ(sys::shown_folder("C:/LEAGUE/"), "C:\\LEAGUE\\");
  EXPECT_EQ(sys::shown_path("C:\\LEAGUE/", "CHARTER.DBR"), "C:\\LEAGUE\\CHARTER.DBR");
#endif
}

}  // namespace
