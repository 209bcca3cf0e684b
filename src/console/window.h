#pragma once
// Framed windows: the one frame drawer of the program.

#include <string>

namespace console {

// Frame styles: 0 blank border, 1 single, 2 double, 3 double sides, 4 double top and bottom.
inline constexpr int kFrameBlank = 0;
inline constexpr int kFrameSingle = 1;
inline constexpr int kFrameDouble = 2;
inline constexpr int kFrameDoubleSides = 3;
inline constexpr int kFrameDoubleTop = 4;

// Draws a window whose interior is rows top..bottom, columns left..right, cleared to
// blanks in fg on bg and framed one cell around it. An invalid style becomes 0 (also in
// the caller's variable). grow 0 draws at once, > 0 grows from the centre pausing that
// many retraces a step, < 0 grows without pausing. shadow: > 0 light-shade cells in that
// attribute, -1 black, -2 dark grey (lower left), <= -3 dark grey (lower right).
// title_colour: -1 frame colour, 0..31 foreground on bg, >= 32 the title's attribute.
// Hides the cursor; on return grow and shadow are 0 and title is empty.
void OPENWINDOW(int top, int left, int bottom, int right, int& style, int fg, int bg, int& grow,
                int& shadow, int title_colour, std::string& title);

}  // namespace console
