// Damaged data files: each file of the data folder missing, empty, cut at a record
// boundary or inside a record, a folder in its place, read-only; and the whole folder
// read-only. The program starts on its own, reindexes and quits: it says what is wrong
// where it can tell, comes back to the main menu, and loses nothing it did not have
// to: no other record file changes, the damaged file is not made worse.
//
// The tests run as root, where permission bits refuse nothing: a read-only file or
// folder is a file system underneath that refuses as the host would for permissions.

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "console/pc_keys.h"
#include "db/specs.h"
#include "support/fixtures.h"
#include "system/sys_io.h"
#include "walk.h"

namespace {

namespace fs = std::filesystem;
using reliability::JobScript;
using reliability::RunResult;
using reliability::text_keys;

enum class Damage { Missing, Empty, CutAtRecord, CutInRecord, Folder, ReadOnly, ReadOnlyFolder };

const char* damage_name(Damage d) {
  switch (d) {
    case Damage::Missing: return "missing";
    case Damage::Empty: return "empty";
    case Damage::CutAtRecord: return "cut at a record boundary";
    case Damage::CutInRecord: return "cut inside a record";
    case Damage::Folder: return "a folder in its place";
    case Damage::ReadOnly: return "read-only";
    case Damage::ReadOnlyFolder: return "in a read-only folder";
  }
  return "?";
}

bool writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

// The host refusing writes as permissions would: to one file (it cannot be opened for
// writing), or to a folder (nothing can be made, renamed or removed in it; the files
// already there stay writable).
class Refusing final : public sys::PassThroughFileSystem {
 public:
  Refusing(std::string target, bool folder)
      : PassThroughFileSystem(sys::real_file_system()),
        target_(std::move(target)),
        folder_(folder) {}

  int open(const std::string& path, int flags, mode_t mode) override {
    const bool refused = folder_ ? in_folder(path) && (flags & O_CREAT) != 0 && !fs::exists(path)
                                 : writes(flags) && same(path);
    if (refused) return refuse();
    return inner().open(path, flags, mode);
  }
  int rename(const std::string& from, const std::string& to) override {
    if (folder_ && (in_folder(from) || in_folder(to))) return refuse();
    return inner().rename(from, to);
  }
  int unlink(const std::string& path) override {
    if (folder_ && in_folder(path)) return refuse();
    return inner().unlink(path);
  }
  int mkdir(const std::string& path, mode_t mode) override {
    if (folder_ && in_folder(path)) return refuse();
    return inner().mkdir(path, mode);
  }

 private:
  static int refuse() {
    errno = EACCES;
    return -1;
  }
  bool same(const std::string& path) const {
    std::error_code ec;
    return fs::equivalent(path, target_, ec);
  }
  bool in_folder(const std::string& path) const {
    std::error_code ec;
    return fs::equivalent(fs::absolute(path).parent_path(), target_, ec);
  }
  std::string target_;
  bool folder_;
};

// The unit of a file: its records, its index entries, the 2-byte records of a list.
int unit_of(const std::string& name) {
  const std::string base = name.substr(0, name.find('.'));
  for (int f = state::CHARTER; f < state::kFileCount; ++f) {
    if (base != db::file_name(f)) continue;
    if (name.ends_with(".DBR")) return db::record_length(f);
    if (name.ends_with(".DBI")) return db::file_table(f).entry_length;
  }
  return 2;
}

// The file cut at its last record boundary, or inside its last whole record.
void cut_file(const std::string& path, bool inside_record) {
  const std::string bytes = testing_support::read_file(path);
  const std::size_t unit = static_cast<std::size_t>(unit_of(fs::path(path).filename().string()));
  std::size_t keep = bytes.size() > unit ? bytes.size() - unit : 0;
  if (inside_record) keep = bytes.size() > unit ? keep - unit / 2 : 1;
  testing_support::write_file(path, bytes.substr(0, keep));
}

// Only a file that is cut is read: the path may be the data folder itself.
void damage_file(const std::string& path, Damage d) {
  switch (d) {
    case Damage::Missing: fs::remove(path); break;
    case Damage::Empty: testing_support::write_file(path, ""); break;
    case Damage::CutAtRecord: cut_file(path, false); break;
    case Damage::CutInRecord: cut_file(path, true); break;
    case Damage::Folder:
      fs::remove(path);
      fs::create_directory(path);
      break;
    case Damage::ReadOnly:
    case Damage::ReadOnlyFolder: break;
  }
}

void build_data(testing_support::DataSet& data) {
  data.charter()
      .set(db::field::kCharterName, "RIVER VALLEY")
      .set(db::field::kCharterAgeCutoff, "07/31/95");
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) {
    for (int n = 0; n < 4; ++n)
      data.add(f).set(0, std::string(1, static_cast<char>('D' - n)) + "NAME");
    data.records(f)[1].deleted();
  }
}

// The charter's counters and edit stamp change with a reindex and a Quit; its other
// fields are the organisation's own.
std::string charter_own_fields(const std::string& record) {
  if (record.size() < 168) return record;
  std::string own = record;
  const state::FileSpec spec = db::make_spec(state::CHARTER, 1);
  for (int f = db::field::kCharterMxPl; f <= db::field::kCharterMxSp; ++f) {
    if (f == db::field::kCharterAgeCutoff || f == db::field::kCharterIdNo) continue;
    const auto& field = spec.fields[static_cast<std::size_t>(f)];
    own.replace(static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.length),
                static_cast<std::size_t>(field.length), '.');
  }
  return own;
}

// A file's bytes; a missing one or a folder reads as a mark of its own.
std::string contents(const std::string& path) {
  if (!fs::exists(path)) return "<missing>";
  if (!fs::is_regular_file(path)) return "<not a file>";
  return testing_support::read_file(path);
}

struct Outcome {
  std::string file;
  Damage damage;
  std::string said;  // the first message, or how it went without one
};

class BadFiles : public ::testing::Test {
 protected:
  BadFiles() : data(pristine.path()) {
    build_data(data);
    data.write();
    testing_support::KsIni ini;
    ini.data_dir = ".\\";
    testing_support::write_file(pristine.file("KS.INI"), testing_support::ks_ini_bytes(ini));
    script.name = "StartReindexQuit";
    script.stand_alone = true;
    script.start = {{console::keys::kEnter, 0}, {console::keys::kEnter, 0}};
    script.closing = text_keys("QQ");
  }

  // One damaged run; returns what went wrong with it ("" when nothing did).
  std::string run(const std::string& name, Damage d, Outcome& outcome) {
    testing_support::TempDir damaged;
    reliability::copy_files(pristine.path(), damaged.path());
    const std::string target = name.empty() ? damaged.path() : damaged.file(name);
    damage_file(target, d);
    testing_support::TempDir run_dir;
    Refusing refusing(name.empty() ? run_dir.path() : run_dir.file(name),
                      d == Damage::ReadOnlyFolder);
    const bool refuse = d == Damage::ReadOnly || d == Damage::ReadOnlyFolder;
    const RunResult r = reliability::run_script(script, damaged.path(), testing_support::Fault{},
                                                nullptr, nullptr, refuse ? &refusing : nullptr,
                                                run_dir.path());
    outcome = {name.empty() ? "(data folder)" : name, d, ""};
    if (!r.messages.empty()) outcome.said = r.messages.front();
    else if (r.reported_on_screen) outcome.said = "Probas Error ... Continuing anyway!";
    else if (r.error_after_quit != 0)
      outcome.said = "Quit: run-time error " + std::to_string(r.error_after_quit);
    else outcome.said = "(no message)";

    if (!r.crash.empty()) return "crashed: " + r.crash;
    if (r.ran_out) return "stopped at an unexpected prompt";
    if (!r.back_in_menu) return "the main menu did not come back";
    if (!r.quit && r.error_after_quit == 0) return "Quit did not end the program";
    // A missing or cut index is what the reindex mends: it is made anew at its full size.
    const bool mended = name.ends_with(".DBI") && !refuse && d != Damage::Folder;
    if (mended && contents(run_dir.file(name)).size() != contents(pristine.file(name)).size()) {
      return "the index was not made anew at its full size";
    }
    const bool must_say = d == Damage::Folder || refuse || (name.ends_with(".DBI") && !mended);
    if (must_say && outcome.said == "(no message)") return "said nothing";
    // Nothing lost: the other record files as they were, the damaged one no worse.
    for (int f = state::CHARTER; f < state::kFileCount; ++f) {
      const std::string file = std::string(db::file_name(f)) + ".DBR";
      const std::string before = contents(damaged.file(file));
      const std::string after = contents(run_dir.file(file));
      if (file == name && d != Damage::Missing && fs::is_regular_file(damaged.file(file)) &&
          fs::file_size(damaged.file(file)) != fs::file_size(run_dir.file(file))) {
        return file + " changed its size";
      }
      if (file == name) continue;
      const bool same = f == state::CHARTER
                            ? charter_own_fields(before) == charter_own_fields(after)
                            : before == after;
      if (!same) return file + " changed";
    }
    return "";
  }

  testing_support::TempDir pristine;
  testing_support::DataSet data;
  JobScript script;
};

TEST_F(BadFiles, EveryDamagedFileIsReportedOrBorneAndNothingElseIsLost) {
  std::vector<Outcome> outcomes;
  int failures = 0;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(pristine.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name == "KS.INI") continue;
    for (Damage d : {Damage::Missing, Damage::Empty, Damage::CutAtRecord, Damage::CutInRecord,
                     Damage::Folder, Damage::ReadOnly}) {
      Outcome outcome;
      const std::string problem = run(name, d, outcome);
      outcomes.push_back(outcome);
      if (!problem.empty()) {
        ++failures;
        ADD_FAILURE() << name << " " << damage_name(d) << ": " << problem
                      << " (said: " << outcome.said << ")";
      }
    }
  }
  Outcome outcome;
  const std::string problem = run("", Damage::ReadOnlyFolder, outcome);
  outcomes.push_back(outcome);
  EXPECT_EQ(problem, "") << "(said: " << outcome.said << ")";
  EXPECT_EQ(failures, 0);
  for (const Outcome& o : outcomes) {
    std::cout << "[ bad file ] " << o.file << " " << damage_name(o.damage) << ": " << o.said
              << "\n";
  }
}

}  // namespace
