// NOTICEBOX: the message box for several lines.

#include "toolkit/notice.h"

#include <algorithm>

#include "console/screen.h"
#include "toolkit/beep.h"
#include "toolkit/message_frame.h"
#include "toolkit/savedscreen.h"

namespace toolkit {
namespace {

// Shows several lines in a framed box that grows upward from a fixed last row, then waits for a
// key, and separately cuts long text into lines. The screen is saved before anything is drawn.
constexpr std::size_t kLineMax = 72;
constexpr std::size_t kLinesMax = 18;
constexpr int kLastRow = 23;

}  // namespace

console::KeyEvent NOTICEBOX(const std::vector<std::string>& lines, int monochrome, int mouse) {
  const SavedScreen saved;
  const std::size_t count = std::min(lines.size(), kLinesMax);
  std::size_t widest = kMessagePrompt.size();
  for (std::size_t k = 0; k < count; ++k)
    widest = std::max(widest, std::min(lines[k].size(), kLineMax));
  // The prompt's 29 characters are the least width: short lines give width 31 and left 23, a
  // 72-character line gives 74 and 2.
  const int width = static_cast<int>(widest) + 2;
  const int left = (78 - width) / 2;
  const int right = left + width - 1;
  const int top = kLastRow - static_cast<int>(count) + 1;
  const int background = message_background(monochrome);
  const int attr = console::MAKEATTR(kMessageWhite, background);

  open_message_frame(top, left, kLastRow, right, background);
  for (std::size_t k = 0; k < count; ++k) {
    console::SCRWRITE(std::string_view(lines[k]).substr(0, kLineMax), top + static_cast<int>(k),
                      left + 1, attr);
  }
  console::SCRWRITE(kMessagePrompt, kLastRow + 1,
                    left + (right - left - static_cast<int>(kMessagePrompt.size())) / 2, attr);
  BEEP();
  return console::WAITKEY(mouse);
}

std::vector<std::string> wrap_text(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (rest.size() > width) {
    // The search includes index width itself, so a word that exactly fills the line stays whole:
    // "hello world" at width 5 gives "hello" and "world".
    std::size_t cut = rest.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  // Runs even when nothing is left, so empty text gives one empty line.
  lines.emplace_back(rest);
  return lines;
}

}  // namespace toolkit
