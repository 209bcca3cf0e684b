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

// What a window asks of the frame drawer. The interior is rows top..bottom, columns
// left..right, cleared to blanks in fg on bg; the frame goes one cell around it.
struct FrameRequest {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
  int style = kFrameSingle;  // an invalid style draws as kFrameBlank
  int fg = 7;
  int bg = 0;
  // 0 draws at once, > 0 grows from the centre pausing that many retraces a step, < 0
  // grows without pausing.
  int grow = 0;
  // 0 none, > 0 light-shade cells in that attribute, -1 black, -2 dark grey (lower left),
  // <= -3 dark grey (lower right).
  int shadow = 0;
  // -1 the frame colour, 0..31 a foreground on bg, >= 32 the title's attribute.
  int title_colour = -1;
  std::string title{};  // shown in brackets in the top of the frame when it fits
};

// Draws the window and hides the cursor. Returns the request as the next window takes
// it: the style as drawn (an invalid one is kFrameBlank), no grow, no shadow, no title.
FrameRequest OPENWINDOW(FrameRequest request);

}  // namespace console
