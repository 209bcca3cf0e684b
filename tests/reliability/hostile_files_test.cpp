// Hostile entries in the data folder: links where the program's own files and folders
// are (BACKUP/, its folders, KESTREL.LOG), FIFOs in place of files, and sparse files
// far larger than their format allows. The program starts on its own, reindexes and
// quits. Nothing outside the data folder is read, written or removed; no open waits;
// no file is read whole; every refusal is said and the main menu comes back.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/pc_keys.h"
#include "support/fixtures.h"
#include "walk.h"

namespace {

namespace fs = std::filesystem;
using reliability::RunResult;
using testing_support::read_file;
using testing_support::write_file;

constexpr std::uintmax_t kHundredGigabytes = 100ull << 30;

// The data folder of a run and a folder outside it that must stay as it is.
struct Place {
  std::string data;
  std::string outside;
  std::string in(const std::string& name) const { return data + "/" + name; }
  std::string out(const std::string& name) const { return outside + "/" + name; }
};

void make_fifo(const std::string& path) {
  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

void make_sparse(const std::string& path) { fs::resize_file(path, kHundredGigabytes); }

void link_to(const std::string& target, const std::string& link) {
  fs::remove(link);
  fs::create_symlink(target, link);
}

// A message box that begins with the text, or "" when one does.
std::string said(const RunResult& r, const std::string& text) {
  for (const std::string& m : r.messages)
    if (m.find(text) != std::string::npos) return "";
  std::string all;
  for (const std::string& m : r.messages) all += "[" + m + "] ";
  return "no message with \"" + text + "\" (said: " + all + ")";
}

// The change log holds a line with the text.
std::string logged(const Place& p, const std::string& text) {
  if (!fs::is_regular_file(fs::symlink_status(p.in("KESTREL.LOG")))) return "no change log";
  if (read_file(p.in("KESTREL.LOG")).find(text) == std::string::npos) return "not logged: " + text;
  return "";
}

struct Case {
  const char* what;
  void (*prepare)(const Place&);
  // "" when the run left what it must.
  std::string (*check)(const Place&, const RunResult&);
};

const Case kCases[] = {
    {"an unfinished backup folder that is a link out of the data folder",
     [](const Place& p) {
       fs::create_directory(p.in("BACKUP"));
       link_to(p.outside, p.in("BACKUP/.partial-20000101_000000_job"));
     },
     [](const Place& p, const RunResult&) {
       if (!fs::is_symlink(p.in("BACKUP/.partial-20000101_000000_job")))
         return std::string("the link went");
       return logged(p, "BACKUP/.partial-20000101_000000_job: a symbolic link");
     }},
    {"the oldest finished backup is a link out of the data folder, with 20 backups after it",
     [](const Place& p) {
       fs::create_directory(p.in("BACKUP"));
       link_to(p.outside, p.in("BACKUP/19000101_000000_job"));
       for (int n = 10; n < 30; ++n)
         fs::create_directory(p.in("BACKUP/19990101_0000" + std::to_string(n) + "_job"));
     },
     [](const Place& p, const RunResult&) {
       // The oldest real backup made room for the new one; the link is no backup.
       if (fs::exists(p.in("BACKUP/19990101_000010_job"))) return std::string("nothing was pruned");
       return fs::is_symlink(p.in("BACKUP/19000101_000000_job")) ? std::string()
                                                                 : std::string("the link went");
     }},
    {"BACKUP is a link out of the data folder",
     [](const Place& p) { link_to(p.outside, p.in("BACKUP")); },
     [](const Place&, const RunResult& r) { return said(r, "NO BACKUP (A LINK): "); }},
    {"KESTREL.LOG is a link to a file outside",
     [](const Place& p) { link_to(p.out("kept"), p.in("KESTREL.LOG")); },
     [](const Place&, const RunResult& r) {
       return said(r, "CHANGE LOG NOT WRITTEN (KESTREL.LOG IS A LINK)");
     }},
    {"KESTREL.LOG is a link to a file not there",
     [](const Place& p) { link_to(p.out("made-by-the-log"), p.in("KESTREL.LOG")); },
     [](const Place& p, const RunResult& r) {
       if (fs::exists(p.out("made-by-the-log"))) return std::string("the link's target was made");
       return said(r, "CHANGE LOG NOT WRITTEN (KESTREL.LOG IS A LINK)");
     }},
    {"TEAMS.DBI is a link to a stale index outside, as the suite may keep it",
     [](const Place& p) {
       write_file(p.out("TEAMS.DBI"), std::string(fs::file_size(p.in("TEAMS.DBI")), 'Q'));
       link_to(p.out("TEAMS.DBI"), p.in("TEAMS.DBI"));
     },
     [](const Place& p, const RunResult&) {
       if (!fs::is_symlink(p.in("TEAMS.DBI")))
         return std::string("the link was replaced by a file");
       const std::string index = read_file(p.out("TEAMS.DBI"));
       if (index.find_first_not_of('Q') == std::string::npos)
         return std::string("the index was not written");
       return std::string();
     }},
    {"TEAMS.DEL is a FIFO", [](const Place& p) { make_fifo(p.in("TEAMS.DEL")); },
     [](const Place&, const RunResult& r) { return said(r, "NO BACKUP (NOT A PLAIN FILE): "); }},
    {"KESTREL.LOG is a FIFO", [](const Place& p) { make_fifo(p.in("KESTREL.LOG")); },
     [](const Place&, const RunResult& r) {
       return said(r, "CHANGE LOG NOT WRITTEN (KESTREL.LOG IS NOT A PLAIN FILE)");
     }},
    {"LEAGUE.DBR is a FIFO", [](const Place& p) { make_fifo(p.in("LEAGUE.DBR")); },
     [](const Place&, const RunResult& r) { return said(r, "Path/File access error"); }},
    {"TEAMS.DEL is a sparse file of 100 GB", [](const Place& p) { make_sparse(p.in("TEAMS.DEL")); },
     [](const Place&, const RunResult& r) {
       return said(r, "NO BACKUP (DAMAGED, LARGER THAN ITS FORMAT ALLOWS): ");
     }},
    {"TEAMS.DBI is a sparse file of 100 GB", [](const Place& p) { make_sparse(p.in("TEAMS.DBI")); },
     [](const Place&, const RunResult& r) {
       return said(r, "NO BACKUP (DAMAGED, LARGER THAN ITS FORMAT ALLOWS): ");
     }},
    {"CHARTER.DBR is a sparse file of 100 GB",
     [](const Place& p) { make_sparse(p.in("CHARTER.DBR")); },
     [](const Place&, const RunResult& r) {
       return said(r, "NO BACKUP (DAMAGED, LARGER THAN ITS FORMAT ALLOWS): ");
     }},
};

// Every entry of a folder with its bytes (a link as what it points to).
std::vector<std::pair<std::string, std::string>> listing(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    out.emplace_back(name, e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string()
                                          : read_file(e.path().string()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A copy of the data set, whole, for each case.
class HostileFiles : public ::testing::Test {
 protected:
  HostileFiles() : data(pristine.path()) {
    data.charter().set(0, "RIVER VALLEY");
    for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) {
      for (int n = 0; n < 3; ++n)
        data.add(f).set(0, std::string(1, static_cast<char>('D' - n)) + "NAME");
    }
    data.write();
    testing_support::KsIni ini;
    ini.data_dir = ".\\";
    write_file(pristine.file("KS.INI"), testing_support::ks_ini_bytes(ini));
    script.name = "StartReindexQuit";
    script.stand_alone = true;
    script.start = {{console::keys::kEnter, 0}, {console::keys::kEnter, 0}};
    script.closing = reliability::text_keys("QQ");
  }

  testing_support::TempDir pristine;
  testing_support::TempDir nothing;  // what is copied over the prepared folder
  testing_support::DataSet data;
  reliability::JobScript script;
};

TEST_F(HostileFiles, NoLinkIsFollowedOutNoOpenWaitsNoFileIsReadWhole) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir run_dir;
    testing_support::TempDir outside;
    write_file(outside.file("kept"), "not the program's");
    const Place place{run_dir.path(), outside.path()};
    reliability::copy_files(pristine.path(), run_dir.path());
    c.prepare(place);
    const auto outside_before = listing(outside.path());
    const RunResult r = reliability::run_script(script, nothing.path(), testing_support::Fault{},
                                                nullptr, nullptr, nullptr, run_dir.path());
    EXPECT_EQ(r.crash, "");
    EXPECT_TRUE(r.back_in_menu) << r.screen;
    EXPECT_TRUE(r.quit || r.error_after_quit != 0) << r.screen;
    EXPECT_EQ(c.check(place, r), "");
    // Only a link's target that the suite itself keeps there may change.
    if (std::string(c.what).find("TEAMS.DBI is a link") == std::string::npos) {
      EXPECT_EQ(listing(outside.path()), outside_before);
    }
    if (fs::is_directory(fs::symlink_status(run_dir.file("BACKUP")))) {
      for (const auto& e : fs::directory_iterator(run_dir.file("BACKUP"))) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(!name.starts_with(".partial-") || e.is_symlink()) << "left behind: " << name;
      }
    }
  }
}

}  // namespace
