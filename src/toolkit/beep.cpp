// BEEP: the attention sound.

#include "toolkit/beep.h"

#include "console/cursor.h"

namespace toolkit {

// Half a clock tick high, then half a tick low.
void BEEP() {
  console::TONE(540, 0.5F);
  console::TONE(380, 0.5F);
}

}  // namespace toolkit
