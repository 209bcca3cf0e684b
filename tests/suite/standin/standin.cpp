// A stand-in for a sibling program of the suite. Started by a hand-over, it writes what
// it received into RECEIVED.TXT beside itself: whether the state was valid, the state
// file's bytes, and the first bytes of each record file read through the descriptor it
// inherited.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "db/specs.h"
#include "state/shared_state.h"
#include "suite/state_file.h"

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
  const std::string problem = suite::parse_state(bytes.str(), s);
  const std::string channels = problem.empty() ? suite::check_channels(s, db::file_shapes()) : "";
  out << (problem.empty() && channels.empty() ? "valid" : "invalid: " + problem + channels) << "\n";
  for (int c = 1; c <= state::kFileCount; ++c) {
    if (s.channels[c].fd < 0) continue;
    char head[8] = {};
    const ssize_t n = pread(s.channels[c].fd, head, sizeof head, 0);
    out << "channel " << c << " " << (n < 0 ? std::string("unreadable") : std::string(head, n)) << "\n";
  }
  out << "----\n" << bytes.str();
  return 0;
}
