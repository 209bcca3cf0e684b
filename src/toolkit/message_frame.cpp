// The frame of the message boxes.

#include "toolkit/message_frame.h"

#include "console/window.h"

namespace toolkit {

// Picks the background from the monochrome flag and opens the frame message boxes draw into; the
// box functions pass the same background to the frame and to their text attribute, so both match.
int message_background(int monochrome) { return monochrome == 1 ? 0 : 4; }

void open_message_frame(int top, int left, int bottom, int right, int background) {
  console::OPENWINDOW({.top = top,
                       .left = left,
                       .bottom = bottom,
                       .right = right,
                       .style = console::kFrameDouble,
                       .fg = kMessageWhite,
                       .bg = background,
                       .grow = -1,
                       .title_colour = kMessageWhite,
                       .title = " Message "});
}

}  // namespace toolkit
