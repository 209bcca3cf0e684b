#pragma once
// Frames as the terminal library writes them, made shorter on the way to an ANSI
// terminal: a colour or attribute change is sent only when a character (or an erase,
// which paints the background) needs it, as one sequence naming only what changed,
// and what a frame leaves set stays set for the next frame instead of being reset at
// the end of every one. Everything else passes unchanged and in order.

#include <string>
#include <string_view>

namespace console {

// The look of the characters written from here on: colours (-1 the terminal's
// default, 0..255 its palette) and attribute bits (1 << SGR number: bold, blink...).
struct Rendition {
  int fg = -1;
  int bg = -1;
  unsigned flags = 0;
  bool operator==(const Rendition&) const = default;
};

class FrameFilter {
 public:
  // The bytes to send for one frame of the library's.
  std::string filter(std::string_view frame);

  // Something else wrote to the terminal: its look is no longer known, and the next
  // character gets it sent whole.
  void forget();

 private:
  void settle(std::string& out);
  void escape(std::string_view seq, std::string& out);
  void sgr(std::string_view seq, std::string_view params, std::string& out);

  Rendition wanted_;  // what the library has asked for
  Rendition shown_;   // what the terminal was sent, when sgr_known_
  bool sgr_known_ = false;
  // A change this filter does not understand: every change passes as it is until one
  // that starts from a reset.
  bool verbatim_ = false;
  bool want_lines_ = false;  // the line-drawing character set selected
  bool shown_lines_ = false;
  bool lines_known_ = false;
};

}  // namespace console
