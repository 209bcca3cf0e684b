// One run of a job under an armed fault.
#include "walk.h"

#include <cstdlib>
#include <exception>
#include <filesystem>

#include "base/control.h"
#include "console/input.h"
#include "console/screen.h"
#include "db/integrity.h"
#include "db/records.h"
#include "shell/main_menu.h"
#include "suite/state_file.h"
#include "system/sys_io.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

// The driver attached on a fresh screen for the run's lifetime.
class Attached {
 public:
  // Screen, pending keys and mouse are global to the process, so what an earlier run left is
  // cleared before the driver is attached. The driver must outlive this object, which passes on
  // its address.
  explicit Attached(JobDriver& driver) {
    console::screen().fill(console::Cell{});
    console::SETBLINK(0);
    console::input::pending_keys().clear();
    console::input::mouse() = console::input::MouseState{};
    console::attach_terminal(&driver);
  }
  ~Attached() { console::attach_terminal(nullptr); }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
};

// The program runs in its own folder, where KS.INI is.
class InDirectory {
 public:
  // The old folder is saved before the change and restored on every way out of the scope,
  // exceptions included.
  explicit InDirectory(const std::string& dir) : saved_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~InDirectory() { fs::current_path(saved_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path saved_;
};

}  // namespace

// Subfolders are copied too. Files already in `to` are overwritten when names match and otherwise
// stay.
void copy_files(const std::string& from, const std::string& to) {
  for (const auto& entry : fs::directory_iterator(from)) {
    fs::copy(entry.path(), fs::path(to) / entry.path().filename(),
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  }
}

RunResult run_script(const JobScript& script, const std::string& pristine,
                     const testing_support::Fault& fault, const Expectation* expected,
                     testing_support::FaultFileSystem* recorder, sys::FileSystem* host,
                     const std::string& run_dir) {
  // A value left in the environment must not reach this run.
  unsetenv(suite::kStateVariable);
  testing_support::TempDir own_dir;
  const std::string dir = run_dir.empty() ? own_dir.path() : run_dir;
  copy_files(pristine, dir);
  // Declared after own_dir, so the old working folder is back before the temporary one is
  // destroyed.
  const InDirectory cwd(dir);
  state::SharedState s;
  if (!script.stand_alone) testing_support::open_data_set(s, dir);

  RunResult result;
  JobDriver driver(script.start, script.job, script.closing);
  // `host` goes underneath this one only; a given recorder is used over whatever it already wraps.
  testing_support::FaultFileSystem own(host != nullptr ? *host : sys::real_file_system());
  testing_support::FaultFileSystem& files = recorder != nullptr ? *recorder : own;
  files.arm(fault);
  // Without a fault armed, what a run reports is looked for all along.
  files.after_firing([&driver] { driver.watch(); }, fault.nth == 0);
  {
    const Attached attached(driver);
    const sys::ScopedFileSystem installed(files);
    // TerminalClosed is an ordinary end for a script without closing keys: it leaves quit false
    // and records no error. The specific types must come before std::exception, or their own
    // handling could be bypassed.
    try {
      shell::run(s);
      result.quit = true;
    } catch (const base::TerminalClosed&) {
    } catch (const base::RuntimeError& e) {
      result.error_after_quit = e.number;
    } catch (const std::exception& e) {
      result.crash = e.what();
    } catch (...) {
      result.crash = "unknown exception";
    }
    result.screen = JobDriver::screen_dump();
    // Done while the file system is still installed, so that closing goes through it as well, and
    // before the snapshot below is taken.
    db::close_record_files(s);
  }
  // The callback refers to the local driver, while a caller's recorder lives on after this
  // function.
  files.after_firing(nullptr);
  result.back_in_menu = driver.back_in_menu();
  result.ran_out = driver.ran_out();
  result.fired = files.fired();
  result.messages = driver.messages();
  result.reported_on_screen = driver.saw("Continuing anyway!");
  result.files = snapshot(dir);
  if (expected != nullptr)
    result.damage = expected->damage(dir, fault.persistent && !fault.short_write);
  return result;
}

std::string folder_problems(const std::string& dir) {
  db::FolderBytes bytes;
  db::read_folder(dir, bytes);
  const db::Findings findings = db::check_folder(bytes, {});
  std::string text;
  // Each finding becomes a line with its own line break, so no findings give "".
  for (const db::Finding& f : findings.kept()) text += f.file + ": " + f.problem + "\n";
  return text;
}

}  // namespace reliability
