#pragma once
// The attention sound of the widgets.

namespace toolkit {

// Two short tones, high then low.
void BEEP();

}  // namespace toolkit
