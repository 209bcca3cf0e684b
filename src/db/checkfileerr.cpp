// CHECKFILEERR: a failed index transfer reported, and the job left for the main menu.
#include "console/control.h"
#include "console/errtext.h"
#include "db/index.h"
#include "toolkit/msgbox.h"

namespace db {

// Nothing happens for code 0; any other code is shown and ends the job.
void CHECKFILEERR(state::SharedState& s, std::string_view path) {
  if (s.file_error == 0) return;
  std::string code = std::to_string(s.file_error);
  if (s.file_error >= 0) code = " " + code;
  std::string message = " ProBas ERROR no " + code;
  if (!path.empty()) {
    message += " `" + console::shortened_path(path, toolkit::kMessageWidth - message.size() - 4) + "' ";
  }
  toolkit::MSGBOX(message, s.monochrome, s.mouse);
  throw console::BackToMenu{};
}

}  // namespace db
