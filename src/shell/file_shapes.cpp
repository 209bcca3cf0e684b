// The file shapes of the hand-over, from the file tables.

#include "shell/file_shapes.h"

#include "db/specs.h"

namespace shell {

suite::FileShapes file_shapes() {
  suite::FileShapes shapes;
  for (int f = 0; f < state::kFileCount; ++f) {
    const db::FileTable& table = db::file_table(f);
    shapes[static_cast<std::size_t>(f)] = {table.name, db::record_length(f), table.entry_length};
  }
  return shapes;
}

}  // namespace shell
