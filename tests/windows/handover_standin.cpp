// A stand-in for a sibling program of the suite on Windows. Started by a hand-over, it
// takes the state over as the suite's programs do and writes into RECEIVED.TXT (in the
// folder it was started in): whether the state was valid, each record file's record
// length and first record read through the handle it inherited (in hex), and how it came to hold
// the data folder's lock. It holds the folder until STOP.TXT appears there, then ends
// with status 7.

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "shell/file_shapes.h"
#include "state/shared_state.h"
#include "suite/state_file.h"
#include "system/dos_path.h"
#include "system/folder_lock.h"
#include "system/sys_io.h"

namespace {

constexpr int kDone = 7;

std::string hex(const std::string& bytes) {
  std::string out;
  char two[3];
  for (unsigned char ch : bytes) {
    std::snprintf(two, sizeof two, "%02x", ch);
    out += two;
  }
  return out;
}

std::string first_record(int fd, int length) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  const sys::IoResult r = sys::pread_full(fd, bytes.data(), bytes.size(), 0);
  if (r.error != 0) return "unreadable";
  bytes.resize(r.done);
  return hex(bytes);
}

std::string folder_of(const std::string& file) {
  const std::size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

std::string lock_text(const sys::FolderLock& lock, int handed_fd) {
  switch (lock.status()) {
    case sys::FolderLock::Status::Held:
      return lock.fd() == handed_fd ? "held on the handed handle" : "taken afresh";
    case sys::FolderLock::Status::Busy: return "busy: " + lock.holder();
    default: return "unavailable";
  }
}

}  // namespace

int main() {
  std::ofstream out("RECEIVED.TXT", std::ios::binary);
  state::SharedState s;
  const suite::Received got = suite::receive_state(s, shell::file_shapes());
  if (got.kind != suite::Received::Kind::Valid) {
    out << (got.kind == suite::Received::Kind::None ? "no state" : "invalid: " + got.problem)
        << "\n";
    return 2;
  }
  out << "valid\n";
  for (int c = 1; c <= state::kFileCount; ++c) {
    if (s.channels[c].fd < 0) continue;
    const int length = s.channels[c].record_length;
    out << "channel " << c << " " << length << " " << first_record(s.channels[c].fd, length)
        << "\n";
  }
  const std::string folder = folder_of(sys::host_path(s.data_dir + std::string(sys::kLockName)));
  const sys::FolderLock lock = sys::FolderLock::adopt(s.lock_fd, folder, "HARRIER");
  out << "lock " << lock_text(lock, s.lock_fd) << "\n";
  out.close();
  for (int wait = 0; wait < 600 && GetFileAttributesW(L"STOP.TXT") == INVALID_FILE_ATTRIBUTES;
       ++wait)
    Sleep(100);
  return kDone;
}
