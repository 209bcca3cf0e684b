// Arrow keys from the virtual mouse's place.

#include "toolkit/mouse_motion.h"

#include "console/mouse.h"
#include "console/pc_keys.h"

namespace toolkit {
namespace {

// Columns the mouse may stray sideways before it means Left or Right.
constexpr int kSideSlack = 2;

}  // namespace

int motion_arrow(int ref_row, std::optional<int> ref_col) {
  namespace keys = console::keys;
  const console::MousePos pos = console::MOUSEWHERE();
  int scan = 0;
  if (pos.row > ref_row) scan = keys::kDown;
  if (pos.row < ref_row) scan = keys::kUp;
  if (ref_col && pos.col > *ref_col + kSideSlack) scan = keys::kRight;
  if (ref_col && pos.col < *ref_col - kSideSlack) scan = keys::kLeft;
  return scan;
}

console::KeyEvent with_motion(console::KeyEvent key, int highlighted_row) {
  if (const int scan = motion_arrow(highlighted_row)) {
    key.ascii = 0;
    key.scan = scan;
  }
  return key;
}

}  // namespace toolkit
