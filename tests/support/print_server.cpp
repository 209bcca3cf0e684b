// The private print server of the tests.

#include "support/print_server.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Gives tests a CUPS server of their own. The PrintServer constructor lays out a temporary
// directory with configuration files; start launches cupsd, waits for its socket and then points
// libcups and child commands at it through environment variables. add_queue and admin run
// command-line tools that inherit this environment, so start has to succeed first. The destructor
// stops the daemon and restores the variables. PrintQueueTest shares one server across a suite and
// gives each test a fresh queue.
extern char** environ;

namespace testing_support {

namespace {

using namespace std::chrono_literals;

constexpr const char* kCupsd = "/usr/sbin/cupsd";

// A text printer whose filters pass raw jobs and plain text through unchanged (a
// queue without filters would write nothing into a file device).
constexpr const char* kPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TEXT.PPD"
*Manufacturer: "Test"
*Product: "(Text)"
*ModelName: "Text"
*ShortNickName: "Text"
*NickName: "Text"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsVersion: 2.4
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*cupsFilter: "text/plain 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
)ppd";

// Starts a program without a shell, input from /dev/null, output appended to log.
pid_t spawn(const std::vector<std::string>& args, const std::string& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // File actions run in the order they were added, so descriptor 1 is already the log here, and
  // errors and normal output share one append position.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  // posix_spawnp wants non-const pointers but does not change the strings. They point into args,
  // which must stay alive until the call returns.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // Searches PATH for a bare name such as lpadmin. Passing environ hands the child the variables
  // that start has set.
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

bool can_connect(const std::string& socket_path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Leaves room for the ending zero, which the zero-initialised addr supplies. With a longer path
  // start can never see the server listening.
  if (socket_path.size() >= sizeof addr.sun_path) return false;
  socket_path.copy(addr.sun_path, socket_path.size());
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Fails until cupsd has bound the socket and listens on it, which makes it the readiness test
  // for start.
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return ok;
}

// Listens on the socket path alone, with no network port. Authentication is off and all operations
// are allowed, so lpadmin can add queues without asking for a password.
std::string cupsd_conf(const std::string& socket) {
  return "Listen " + socket +
         "\nBrowsing No\nDefaultAuthType None\nWebInterface No\nLogLevel warn\n"
         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
         "  </Limit>\n</Policy>\n";
}

}  // namespace

PrintServer::PrintServer() {
  ::chmod(dir_.path().c_str(), 0755);  // filters and the file device run as the spool user
  // The modes of out and tmp are set again afterwards with chmod, because the umask can take bits
  // away from the mode given to mkdir.
  for (const char* d : {"spool", "cache", "log", "state", "tmp", "out"}) {
    ::mkdir(dir_.file(d).c_str(), 0755);
  }
  ::chmod(dir_.file("out").c_str(), 0777);
  ::chmod(dir_.file("tmp").c_str(), 01777);
  socket_ = dir_.file("cups.sock");
  write_file(dir_.file("cupsd.conf"), cupsd_conf(socket_));
  std::string files = "FileDevice Yes\nServerRoot " + dir_.path() + "\n";
  // Moves the working directories and logs of cupsd under the temporary directory, away from those
  // of a system print server.
  for (const auto& [key, path] : {std::pair{"RequestRoot", "spool"},
                                  {"CacheDir", "cache"},
                                  {"StateDir", "state"},
                                  {"TempDir", "tmp"},
                                  {"AccessLog", "log/access_log"},
                                  {"ErrorLog", "log/error_log"},
                                  {"PageLog", "log/page_log"},
                                  {"Printcap", "printcap"}}) {
    files += std::string(key) + " " + dir_.file(path) + "\n";
  }
  write_file(dir_.file("cups-files.conf"), files);
  write_file(dir_.file("text.ppd"), kPpd);
}

PrintServer::~PrintServer() {
  // pid_ is -1 when nothing was started or start has already seen cupsd end. The test is
  // essential, as kill with -1 would signal every process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Waits for the daemon to exit, because dir_ is removed right after this body.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  for (const auto& s : saved_) {
    // An empty optional means the variable was not set before, which differs from set to an empty
    // text. If start failed, saved_ is empty and nothing is touched.
    if (s.value) {
      ::setenv(s.name, s.value->c_str(), 1);
    } else {
      ::unsetenv(s.name);
    }
  }
  cupsSetServer(nullptr);
}

std::string PrintServer::start() {
  if (::access(kCupsd, X_OK) != 0) {
    return std::string(kCupsd) + " is not installed (scripts/deps.sh installs cups-daemon)";
  }
  const std::string log = dir_.file("cupsd.out");
  // With -f cupsd stays in the foreground, so pid_ is the daemon itself and can be waited for and
  // signalled.
  pid_ = spawn({kCupsd, "-f", "-c", dir_.file("cupsd.conf"), "-s", dir_.file("cups-files.conf")},
               log);
  if (pid_ < 0) return std::string("cannot start ") + kCupsd;
  bool listening = false;
  // 500 tries with a pause of 10 ms give the 5 s named in the message below.
  for (int i = 0; i < 500 && !listening; ++i) {
    int status = 0;
    // WNOHANG returns 0 while cupsd runs. Getting its id back means it has ended and been reaped,
    // so pid_ is reset to keep the destructor from signalling a number that may be reused.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "cupsd ended at once: " + read_file(log) + read_file(dir_.file("log/error_log"));
    }
    listening = can_connect(socket_);
    if (!listening) std::this_thread::sleep_for(10ms);
  }
  if (!listening) return "cupsd did not listen on " + socket_ + " within 5 s: " + read_file(log);

  // The user's own printer settings (lpoptions under HOME, LPDEST) stay out of it.
  for (const char* name : {"CUPS_SERVER", "HOME", "LPDEST", "PRINTER"}) {
    const char* v = std::getenv(name);
    // Copied into a string, since the pointer from getenv may not survive the setenv calls below.
    saved_.push_back({name, v != nullptr ? std::optional<std::string>(v) : std::nullopt});
  }
  ::setenv("CUPS_SERVER", socket_.c_str(), 1);
  ::setenv("HOME", dir_.file("tmp").c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  cupsSetServer(nullptr);  // libcups takes CUPS_SERVER afresh
  return {};
}

std::string PrintServer::add_queue(const std::string& name) {
  const std::string out = dir_.file("out/" + name + ".prn");
  // After -p, the option -E enables the queue and lets it accept jobs; placed before it, -E would
  // ask for encryption. PRINTER then works as the default because start has removed LPDEST, which
  // takes precedence.
  if (admin({"lpadmin", "-p", name, "-E", "-v", "file://" + out, "-P", dir_.file("text.ppd")}) !=
      0) {
    return {};
  }
  ::setenv("PRINTER", name.c_str(), 1);
  return out;
}

int PrintServer::admin(const std::vector<std::string>& args) const {
  const pid_t pid = spawn(args, admin_log());
  if (pid < 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A command killed by a signal gives -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PrintServer::admin_log() const { return dir_.file("admin.log"); }

std::vector<int> PrintServer::finished_jobs(const std::string& queue) const {
  for (int i = 0; i < 1000; ++i) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    std::vector<int> states;
    bool busy = false;
    for (int j = 0; j < n; ++j) {
      states.push_back(jobs[j].state);
      // Pending, held and processing states lie below IPP_JSTATE_STOPPED; stopped, canceled,
      // aborted and completed do not. A held job therefore keeps this waiting for the full 1000
      // rounds of 10 ms.
      busy = busy || jobs[j].state < IPP_JSTATE_STOPPED;
    }
    cupsFreeJobs(n, jobs);
    if (!busy) return states;
    std::this_thread::sleep_for(10ms);
  }
  return {-1};  // still busy: matches no expected list
}

void PrintQueueTest::SetUpTestSuite() {
  server_ = new PrintServer;
  // The reason is kept instead of failing here, so that SetUp can report it in each test.
  start_error_ = server_->start();
}

void PrintQueueTest::TearDownTestSuite() {
  // Runs the PrintServer destructor, which puts the environment back before another suite starts
  // its own server.
  delete server_;
  server_ = nullptr;
}

void PrintQueueTest::SetUp() {
  // A failed ASSERT leaves SetUp at once, and the test body is then not run.
  ASSERT_EQ(start_error_, "") << "these tests need their own print server";
  // The counter is static and not reset between suites, so queue names and their output files do
  // not repeat within a process.
  queue_ = queue_prefix() + std::to_string(++queue_count_);
  output_ = server_->add_queue(queue_);
  ASSERT_NE(output_, "") << read_file(server_->admin_log());
}

void PrintQueueTest::TearDown() { server_->admin({"lpadmin", "-x", queue_}); }

}  // namespace testing_support
