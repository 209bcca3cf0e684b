#pragma once
// The edits a rename asks for: every field of every live record that holds the old
// name, set to the new one; read from the records as they are now, nothing written.

#include <string>
#include <vector>

#include "db/plan.h"
#include "name_places.h"

namespace tools {

struct RenameRequest {
  const NameKind* kind = nullptr;
  std::string old_name;  // as typed (UTF-8); trailing blanks do not count
  std::string new_name;
  bool merge = false;  // a new name that names another already is taken all the same
};

// What a rename asks for.
struct RenameEdits {
  std::vector<db::EditRequest> edits;  // one per field that holds the old name exactly
  std::vector<std::string> problems;   // any: the rename is refused
  std::vector<std::string> notes;      // what the user should know before it is applied
};

// Finds the fields that hold the old name exactly (trailing blanks aside) in the live
// records of the folder. Refused: an old name that no record holds, a new name longer
// than any field that holds the kind's name or outside the PC character set, and a new
// name that records hold already (another team, league or sponsor), unless merging.
RenameEdits rename_edits(const std::string& data_dir, const RenameRequest& request);

}  // namespace tools
