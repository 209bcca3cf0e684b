#pragma once
// Feeds a program's output to libvterm as the terminal its entry describes would show
// it. libvterm blanks erased cells in the pen's background colour, as a terminal with
// background-colour erase (`bce`) does; a terminal without it (tmux, screen) blanks the
// cells that erasing, scrolling and inserting or deleting lines clear in its default
// colours, whatever the pen, and so does this feeder when told the entry lacks `bce`.

#include <vterm.h>

#include <string>
#include <string_view>

namespace e2e {

// Whether the terminfo entry of `term` declares `bce`; true for an unknown entry, which
// is libvterm's own way.
bool entry_has_bce(const std::string& term);

class EraseColours {
 public:
  explicit EraseColours(bool bce) : bce_(bce) {}

  // Writes the bytes into the emulator. A control cut off at the end of the bytes is
  // held until the next ones complete it, so that it is seen whole.
  void feed(VTerm* vt, std::string_view bytes);

 private:
  bool bce_;
  std::string held_;
};

}  // namespace e2e
