#pragma once
// A data set in a temporary directory and a shared state opened on it, as the
// calling program would hand it over.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/control.h"
#include "db/records.h"
#include "state/shared_state.h"
#include "support/fixtures.h"
#include "support/session.h"
#include "system/sys_io.h"

namespace db_test {

class DbTest : public ::testing::Test {
 protected:
  ~DbTest() override { db::close_record_files(s); }
  // Writes the data set and opens it.
  void open(const testing_support::DataSet::Options& options = {}) {
    data.write(options);
    testing_support::open_data_set(s, dir.path());
  }
  std::string path(std::string_view name) const { return dir.file(name); }

  testing_support::ScriptedSession session;
  testing_support::TempDir dir;
  testing_support::DataSet data{dir.path()};
  state::SharedState s;
};

// A file system on which replacing a file whose name ends with `suffix` is refused.
class FailingRename : public sys::PassThroughFileSystem {
 public:
  FailingRename(sys::FileSystem& inner, std::string suffix)
      : PassThroughFileSystem(inner), suffix_(std::move(suffix)) {}
  int rename(const std::string& from, const std::string& to) override {
    if (to.ends_with(suffix_)) {
      errno = EACCES;
      return -1;
    }
    return inner().rename(from, to);
  }

 private:
  std::string suffix_;
};

// The run-time error number a call raises, or 0.
template <typename F>
int runtime_error_of(F&& f) {
  try {
    f();
  } catch (const base::RuntimeError& e) {
    return e.number;
  }
  return 0;
}

// The file a call's run-time error names ("" when it names none or nothing is raised).
template <typename F>
std::string runtime_error_path(F&& f) {
  try {
    f();
  } catch (const base::RuntimeError& e) {
    return e.path;
  }
  return {};
}

}  // namespace db_test
