// MSGBOX: the program's one way of telling the user about an error or a refusal.

#include "toolkit/msgbox.h"

#include <algorithm>

#include "console/key_services.h"
#include "console/screen.h"
#include "toolkit/beep.h"
#include "toolkit/message_frame.h"
#include "toolkit/savedscreen.h"

namespace toolkit {
namespace {

constexpr int kBoxTop = 22;
constexpr int kMessageRow = 23;

}  // namespace

// The box is centred on its inner width; an empty message shows only the prompt line,
// straight over what is on the screen.
console::KeyEvent MSGBOX(std::string_view message, int monochrome, int mouse) {
  const SavedScreen saved;
  const int prompt_len = static_cast<int>(kMessagePrompt.size());
  const int width = std::max(static_cast<int>(message.size()), prompt_len) + 2;
  const int left = (78 - width) / 2;
  const int right = left + width - 1;
  const int bottom = message.empty() ? kBoxTop + 1 : kBoxTop + 2;
  const int background = message_background(monochrome);
  const int attr = console::MAKEATTR(kMessageWhite, background);

  if (!message.empty()) {
    open_message_frame(kBoxTop, left, bottom, right, background);
    console::SCRWRITE(message, kMessageRow, left, attr);
  }
  console::SCRWRITE(kMessagePrompt, bottom + 1, left + (right - left - prompt_len) / 2, attr);
  BEEP();
  return console::WAITKEY(mouse);
}

}  // namespace toolkit
