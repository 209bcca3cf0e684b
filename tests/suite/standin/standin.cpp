// A stand-in for a sibling program of the suite. Started by a hand-over, it writes what
// it received into RECEIVED.TXT beside itself: whether the state was valid, the state
// file's bytes, the first bytes of each record file read through the descriptor it
// inherited, and whether the data folder's lock came with it.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/file_shapes.h"
#include "state/shared_state.h"
#include "suite/state_file.h"

// Whether the folder's lock came with the handed descriptor: a second open of the same
// file is a description of its own and sees the lock as another holder's.
std::string lock_state(int fd) {
  if (fcntl(fd, F_GETFD) == -1) return "not open";
  const int other = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (other < 0) return "unreadable";
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool held = fcntl(other, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(other);
  return held ? "held" : "free";
}

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const auto slash = self.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
  std::ofstream out(dir + "/RECEIVED.TXT", std::ios::binary);
  const char* path = std::getenv(suite::kStateVariable);
  if (path == nullptr) {
    out << "no state\n";
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  state::SharedState s;
  suite::Handles handles;
  const std::string problem = suite::parse_state(bytes.str(), s, handles);
  const std::string channels = problem.empty() ? suite::check_channels(s, shell::file_shapes())
                                               : "";
  out << (problem.empty() && channels.empty() ? "valid" : "invalid: " + problem + channels) << "\n";
  for (int c = 1; c <= state::kFileCount; ++c) {
    if (s.channels[c].fd < 0) continue;
    char head[8] = {};
    const ssize_t n = pread(s.channels[c].fd, head, sizeof head, 0);
    out << "channel " << c << " " << (n < 0 ? std::string("unreadable") : std::string(head, n))
        << "\n";
  }
  if (s.lock_fd >= 0) out << "lock " << lock_state(s.lock_fd) << "\n";
  out << "----\n" << bytes.str();
  return 0;
}
