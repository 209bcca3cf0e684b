// The work area shared by the player jobs.

#include "batch/job_screen.h"

#include <string>

#include "console/cursor.h"
#include "console/screen.h"
#include "toolkit/clrarea.h"

namespace batch {

// The jobs use rows 4 to 22; the menu bar and status line stay.
void clear_work_area(const state::SharedState& st) {
  toolkit::CLRAREA(4, 1, 22, 80, 0, 0, 0, st.attr.normal);
  console::SETCURSOR(5, 1);
  console::SETTEXTCOLOR(st.fg, st.bg);
}

// A shorter line over a longer one would leave the old tail standing.
void show_over(const state::SharedState& st, std::string_view text, int row, int col, int& shown) {
  console::SCRWRITE(text, row, col, st.attr.reverse);
  int length = static_cast<int>(text.size());
  if (shown > length) {
    console::SCRWRITE(std::string(static_cast<std::size_t>(shown - length), ' '), row, col + length,
                      st.attr.normal);
  }
  shown = length;
}

}  // namespace batch
