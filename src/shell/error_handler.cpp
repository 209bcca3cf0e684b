// The error handler's message.

#include "shell/error_handler.h"

#include <algorithm>
#include <array>

#include "base/errtext.h"
#include "base/run_errors.h"
#include "toolkit/msgbox.h"

namespace shell {
namespace {

// Errors about a file name or path, shown with the path last built when the raiser
// named no file.
constexpr std::array kPathErrors = {base::kErrBadFileNameOrNumber, base::kErrFileNotFound,
                                    base::kErrBadFileMode,         base::kErrBadFileName,
                                    base::kErrPathFileAccess,      base::kErrPathNotFound};

std::string shown_path(const state::SharedState& s, const base::RuntimeError& error) {
  if (!error.path.empty()) return error.path;
  if (std::find(kPathErrors.begin(), kPathErrors.end(), error.number) != kPathErrors.end())
    return s.current_path;
  return {};
}

std::string head(const state::SharedState& s, const base::RuntimeError& error) {
  return s.program_title + " - " + base::ERRTEXT(error.number);
}

std::string quoted(std::string_view path) { return " `" + std::string(path) + "' "; }

}  // namespace

std::string error_message(const state::SharedState& s, const base::RuntimeError& error) {
  const std::string path = shown_path(s, error);
  return head(s, error) + (path.empty() ? "" : quoted(path));
}

std::string fit_message(const state::SharedState& s, const base::RuntimeError& error,
                        std::size_t width) {
  const std::string path = shown_path(s, error);
  const std::string start = head(s, error);
  if (path.empty()) return start.substr(0, width);
  const std::size_t frame = start.size() + quoted("").size();
  if (frame >= width) return (start + quoted(path)).substr(0, width);
  return start + quoted(base::shortened_path(path, width - frame));
}

// Tells the user what went wrong before the main menu comes back.
void report_error(state::SharedState& s, const base::RuntimeError& error) {
  toolkit::MSGBOX(fit_message(s, error, toolkit::kMessageWidth), s.monochrome, s.mouse);
}

}  // namespace shell
