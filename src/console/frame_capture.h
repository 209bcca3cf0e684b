#pragma once
// The terminal library's output for one frame, caught in memory so that it can be
// looked over and sent to the terminal in one piece.

#include <cstdio>
#include <string>

namespace console {

class FrameCapture {
 public:
  // A stream of its own onto standard output for the library to write to; throws
  // when there is none.
  FrameCapture();
  ~FrameCapture();
  FrameCapture(const FrameCapture&) = delete;
  FrameCapture& operator=(const FrameCapture&) = delete;

  // The stream to give the library.
  std::FILE* library_stream() const { return stream_; }

  // From here the library's writes go to memory; false when they cannot, and then
  // they go to the terminal as before.
  bool begin();

  // Points the library at the terminal again; what it wrote since begin().
  std::string end();

 private:
  std::FILE* stream_ = nullptr;
  int memory_ = -1;
};

}  // namespace console
