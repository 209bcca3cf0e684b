// Catching the terminal library's frames in memory: its descriptor is pointed at an
// in-memory file for the frame and back at the terminal after it.

#include "console/frame_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace console {

FrameCapture::FrameCapture() {
  const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    throw std::runtime_error(std::string("cannot open the terminal for output: ") +
                             std::strerror(errno));
  }
  stream_ = ::fdopen(fd, "w");
  if (stream_ == nullptr) {
    ::close(fd);
    throw std::runtime_error("cannot open the terminal for output");
  }
  // Without an in-memory file frames simply go straight to the terminal.
  memory_ = ::memfd_create("kestrel-frame", MFD_CLOEXEC);
}

FrameCapture::~FrameCapture() {
  if (memory_ >= 0) ::close(memory_);
  std::fclose(stream_);
}

bool FrameCapture::begin() {
  if (memory_ < 0) return false;
  int r;
  while ((r = ::dup3(memory_, ::fileno(stream_), O_CLOEXEC)) < 0 && errno == EINTR) {
  }
  return r >= 0;
}

std::string FrameCapture::end() {
  int r;
  while ((r = ::dup3(STDOUT_FILENO, ::fileno(stream_), O_CLOEXEC)) < 0 && errno == EINTR) {
  }
  const off_t size = std::max<off_t>(::lseek(memory_, 0, SEEK_CUR), 0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n =
        ::pread(memory_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  [[maybe_unused]] const int truncated = ::ftruncate(memory_, 0);
  ::lseek(memory_, 0, SEEK_SET);
  return bytes;
}

}  // namespace console
