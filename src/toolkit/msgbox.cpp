// MSGBOX: the program's one way of telling the user about an error or a refusal.

#include "toolkit/msgbox.h"

#include <algorithm>

#include "console/key_services.h"
#include "console/screen.h"
#include "console/window.h"
#include "toolkit/beep.h"
#include "toolkit/savedscreen.h"

namespace toolkit {
namespace {

constexpr std::string_view kPrompt = "[ Press any KEY to continue ]";
constexpr int kBoxTop = 22;
constexpr int kMessageRow = 23;
constexpr int kWhite = 15;

}  // namespace

// The box is centred on its inner width; an empty message shows only the prompt line,
// straight over what is on the screen.
console::KeyEvent MSGBOX(std::string_view message, int monochrome, int mouse) {
  const SavedScreen saved;
  const int prompt_len = static_cast<int>(kPrompt.size());
  const int width = std::max(static_cast<int>(message.size()), prompt_len) + 2;
  const int left = (78 - width) / 2;
  const int right = left + width - 1;
  const int bottom = message.empty() ? kBoxTop + 1 : kBoxTop + 2;
  const int background = monochrome == 1 ? 0 : 4;
  const int attr = console::MAKEATTR(kWhite, background);

  if (!message.empty()) {
    console::OPENWINDOW({.top = kBoxTop,
                         .left = left,
                         .bottom = bottom,
                         .right = right,
                         .style = console::kFrameDouble,
                         .fg = kWhite,
                         .bg = background,
                         .grow = -1,
                         .title_colour = kWhite,
                         .title = " Message "});
    console::SCRWRITE(message, kMessageRow, left, attr);
  }
  console::SCRWRITE(kPrompt, bottom + 1, left + (right - left - prompt_len) / 2, attr);
  BEEP();
  return console::WAITKEY(mouse);
}

}  // namespace toolkit
