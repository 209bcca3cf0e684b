// PRTTEST: the printer check, and the field list printout it frames.

#include "globaledit/prttest.h"

#include <cstdio>
#include <string>

#include "base/control.h"
#include "console/mouse.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "globaledit/field_list_window.h"
#include "print/printer.h"
#include "toolkit/msgbox.h"
#include "toolkit/number_text.h"

namespace globaledit {
namespace {

// Checks the printer before and after a printout and prints the current file's field list between
// those two checks. PRTTEST makes one test and draws or erases the notice, printer_check_loop
// repeats it until the printer is ready or the user gives up, and print_field_list falls back to
// the window when the first check is given up.
constexpr int kNoticeRow = 22;
constexpr int kNoticeCol = 20;

// The number right-aligned in three characters.
std::string three(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", n);
  return buf;
}

// One field of the list: number, label, and its length at `length_col`.
void print_entry(const state::FieldSpec& field, int number, int length_col) {
  print::PRINTERTEXT(three(number) + " = " + field.label);
  print::PRINTTAB(length_col);
  print::PRINTERTEXT("Length=" + toolkit::printed_number(field.width));
}

}  // namespace

// The result is true for a printer that is not ready, so callers loop while it holds. *answer is
// written only in that case.
bool PRTTEST(int mode, int row, int col, const std::string& device, int monochrome, int notice_attr,
             int erase_attr, console::KeyEvent* answer) {
  if (print::PRINTERREADY(1) == 0) {
    const console::KeyEvent key = toolkit::MSGBOX(" PRINTER NOT READY - PLEASE CORRECT! ",
                                                  monochrome, console::MOUSEINIT() >= 1 ? 1 : 0);
    if (answer != nullptr) *answer = key;
    return true;
  }
  // Any other mode only tests the printer and leaves the screen alone.
  if (mode != kAboutToPrint && mode != kPrintingDone) return false;
  const std::string notice = " Printing to " + device + " .... ";
  if (mode == kAboutToPrint) {
    console::SCRWRITE(notice, row, col, notice_attr);
  } else {
    // The blanks are as many as the notice has characters, so erasing needs the same device text,
    // row and column as showing it did.
    console::SCRWRITE(std::string(notice.size(), ' '), row, col, erase_attr);
  }
  return false;
}

bool printer_check_loop(state::SharedState& state, int mode) {
  console::KeyEvent answer;
  while (PRTTEST(mode, kNoticeRow, kNoticeCol, state.printer_device, state.monochrome,
                 state.attr.blink, state.attr.normal, &answer)) {
    // Any other key tests the printer again.
    if (answer.ascii == console::keys::kEsc || answer.right > 0) return false;
  }
  return true;
}

void print_field_list(state::SharedState& state) {
  // A printer that stays not ready can be given up: the list is shown on the screen.
  if (!printer_check_loop(state, kAboutToPrint)) {
    show_field_list(state);
    return;
  }
  const state::FileSpec& spec = state.specs[static_cast<std::size_t>(state.file)];
  const int last = spec.last_field;
  {
    // The inner block ends the printout's lifetime before the closing check runs.
    print::Printout printout;
    print::PRINTERTEXT(state.printer_start, true);
    print::PRINTERTEXT(" FIELDS AVAILABLE AND THEIR LENGTHS FOR `" + state.file_name +
                           "' DATABASE FILE    " + state.heading,
                       true);
    print::PRINTERTEXT("", true);
    // Same split as in field_list_lines: with last 9, field 0 shares its line with field 5. Labels
    // are not cut here.
    const int half = last / 2;
    for (int i = 0; i <= half; ++i) {
      print_entry(spec.fields[static_cast<std::size_t>(i)], i, 30);
      print::PRINTTAB(60);
      const int j = i + half + 1;
      if (j <= last) {
        print_entry(spec.fields[static_cast<std::size_t>(j)], j, 90);
      }
      print::PRINTERTEXT("", true);
    }
    print::PRINTERTEXT("", true);
    print::PRINTERTEXT(state.printer_end);
    // An error thrown here skips the closing check, so the notice is not erased by it.
    if (const int error = printout.end(); error != 0) throw base::RuntimeError{error};
  }
  // The result is ignored because the list has already been sent; giving up here just leaves the
  // notice standing.
  printer_check_loop(state, kPrintingDone);
}

}  // namespace globaledit
