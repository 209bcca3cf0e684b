// CLRAREA: blanking a work area, with the page indicator of the record form.

#include "toolkit/clrarea.h"

#include <string>

#include "console/cursor.h"
#include "console/screen.h"
#include "toolkit/number_text.h"

namespace toolkit {

// Blanks the rectangle row by row; the indicator ends in column 79 of its row.
void CLRAREA(int top, int left, int bottom, int right, int indicator_row, int page_no,
             int page_count, int attr) {
  console::SETCURSOR(top, left);
  if (right >= left) {
    const std::string blanks(static_cast<std::size_t>(right - left + 1), ' ');
    for (int row = top; row <= bottom; ++row) console::SCRWRITE(blanks, row, left, attr);
  }
  if (indicator_row != 0) {
    const std::string indicator = "PG" + number_text(page_no) + " of" + number_text(page_count);
    console::SCRWRITE(indicator, indicator_row, 80 - static_cast<int>(indicator.size()), attr);
  }
}

}  // namespace toolkit
