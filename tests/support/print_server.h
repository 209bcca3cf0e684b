#pragma once
// A private print server for tests: its own cupsd with its configuration, spool and
// logs under a temporary directory, text queues whose output lands in a file, and
// this process's print clients (libcups and the admin commands) pointed at it.
//
//   testing_support::PrintServer server;
//   ASSERT_EQ(server.start(), "");                 // or the reason it cannot run
//   const std::string out = server.add_queue("kq"); // now the default destination
//   ... print ...
//   server.finished_jobs("kq");                    // waits for the jobs to end
//   EXPECT_EQ(testing_support::read_file(out), "...");
//
// Each job truncates the output file, so it holds the bytes of the latest job.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace testing_support {

class PrintServer {
 public:
  PrintServer();
  // Stops the server by its process id and puts the print settings back.
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  // Starts cupsd and points the clients at it: "" when it listens, else why not.
  std::string start();

  // Adds an enabled, accepting text queue printing into a file and makes it the
  // default destination (PRINTER); returns the output file's path ("" when lpadmin
  // fails: admin_log() says why).
  std::string add_queue(const std::string& name);

  // Runs an admin command (lpadmin, cupsdisable, cupsreject, ...) against the
  // server, without a shell and with no input; its exit status.
  int admin(const std::vector<std::string>& args) const;
  std::string admin_log() const;

  // The states of the queue's jobs once none is pending or printing (waits up to 10 s).
  std::vector<int> finished_jobs(const std::string& queue) const;

  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  struct SavedEnv {
    const char* name;
    std::optional<std::string> value;
  };

  TempDir dir_;
  std::string socket_;
  int pid_ = -1;
  std::vector<SavedEnv> saved_;
};

// A test with one print server for its whole suite and a fresh default queue per test
// (named prefix + a number), removed again after the test.
class PrintQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;
  // The queue name's beginning; each suite gives its own.
  virtual std::string queue_prefix() const = 0;

  static int admin(const std::vector<std::string>& args) { return server_->admin(args); }
  std::vector<int> finished_jobs() const { return server_->finished_jobs(queue_); }

  std::string queue_;
  std::string output_;

  static inline PrintServer* server_ = nullptr;
  static inline std::string start_error_;
  static inline int queue_count_ = 0;
};

}  // namespace testing_support
