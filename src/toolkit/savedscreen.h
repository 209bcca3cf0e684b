#pragma once
// The whole screen saved on construction and put back on destruction, so that a modal
// widget leaves the screen as it found it on every way out.

#include "console/screen.h"

namespace toolkit {

class SavedScreen {
 public:
  SavedScreen() : cells_(console::SAVEAREA(1, 1, console::kRows, console::kCols)) {}
  ~SavedScreen() { console::RESTAREA(cells_, 1, 1, console::kRows, console::kCols); }
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

 private:
  console::AreaBuffer cells_;
};

}  // namespace toolkit
