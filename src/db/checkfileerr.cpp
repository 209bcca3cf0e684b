// CHECKFILEERR: a failed index transfer reported, and the job left for the main menu.
#include "console/control.h"
#include "db/index.h"
#include "toolkit/msgbox.h"

namespace db {

// Nothing happens for code 0; any other code is shown and ends the job.
void CHECKFILEERR(state::SharedState& s) {
  if (s.file_error == 0) return;
  std::string code = std::to_string(s.file_error);
  if (s.file_error >= 0) code = " " + code;
  toolkit::MSGBOX(" ProBas ERROR no " + code, s.monochrome, s.mouse);
  throw console::BackToMenu{};
}

}  // namespace db
