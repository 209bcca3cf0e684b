// CHECKFILEERR: a failed index transfer reported, and the job left for the main menu.
#include <string>
#include <vector>

#include "base/control.h"
#include "base/errtext.h"
#include "db/index.h"
#include "system/files.h"
#include "toolkit/notice.h"

namespace db {
namespace {

constexpr std::size_t kLineWidth = 70;
constexpr long kIndexMax = 65000;

// What the code means for the current file's index, and what mends it.
std::string explanation(const state::SharedState& s) {
  const std::string index = s.file_name + ".DBI";
  const long needed = static_cast<long>(s.cur_max_records) * s.cur_entry_length;
  switch (s.file_error) {
    case sys::kFileNotFound:
    case sys::kPathNotFound:
      return "THE INDEX FILE " + index + " IS NOT IN THE DATA FOLDER `" + s.data_dir +
             "'. Reindex All Files MAKES IT AGAIN FROM " + s.file_name + ".DBR.";
    case sys::kFileShort:
      return "THE INDEX FILE " + index + " IS SHORTER THAN ITS " + std::to_string(needed) +
             " BYTES. Reindex All Files MENDS IT.";
    case kIndexTooBig:
      return "THE INDEX OF " + s.file_name + " WOULD HOLD " + std::to_string(needed) +
             " BYTES, MORE THAN " + std::to_string(kIndexMax) +
             ": THE CHARTER'S MAXIMUM RECORDS FOR IT ARE TOO LARGE.";
    default: return "THE INDEX FILE " + index + " IN `" + s.data_dir + "' CANNOT BE READ.";
  }
}

}  // namespace

// Nothing happens for code 0; any other code is shown, with what it means, and ends the job.
void CHECKFILEERR(state::SharedState& s, std::string_view path) {
  if (s.file_error == 0) return;
  std::string code = std::to_string(s.file_error);
  if (s.file_error >= 0) code = " " + code;
  std::vector<std::string> lines = toolkit::wrap_text(explanation(s), kLineWidth);
  std::string message = " ProBas ERROR no " + code;
  if (!path.empty()) {
    message += " `" + base::shortened_path(path, kLineWidth - message.size() - 3) + "'";
  }
  lines.push_back(message);
  toolkit::NOTICEBOX(lines, s.monochrome, s.mouse);
  throw base::BackToMenu{};
}

}  // namespace db
