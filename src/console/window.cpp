// Framed windows: frame styles, titles, shadows and the growing animation.

#include "console/window.h"

#include <algorithm>
#include <string_view>

#include "console/cursor.h"
#include "console/screen.h"

namespace console {
namespace {

struct FrameChars {
  std::uint8_t top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};

// Character codes of the five frame styles.
constexpr FrameChars kFrames[5] = {
    {' ', ' ', ' ', ' ', ' ', ' ', ' '}, {218, 196, 191, 179, 192, 196, 217},
    {201, 205, 187, 186, 200, 205, 188}, {214, 196, 183, 186, 211, 196, 189},
    {213, 205, 184, 179, 212, 205, 190},
};

constexpr char kLightShade = static_cast<char>(176);
constexpr int kDarkGrey = 0x08;

struct Rect {
  int top, left, bottom, right;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Writes one row of text, leaving out whatever falls outside the screen (a plain
// SCRWRITE would run on into the neighbouring row).
void write_clipped(std::string_view text, int row, int col, int attr) {
  if (row < 1 || row > kRows) return;
  const int first = std::max(col, 1);
  const int last = std::min(col + static_cast<int>(text.size()) - 1, kCols);
  if (first > last) return;
  SCRWRITE(text.substr(first - col, last - first + 1), row, first, attr);
}

std::string line(std::uint8_t left, std::uint8_t fill, std::uint8_t right, int width) {
  std::string text(width + 2, static_cast<char>(fill));
  text.front() = static_cast<char>(left);
  text.back() = static_cast<char>(right);
  return text;
}

// Shadow cells to the lower left or lower right of the frame around r.
void draw_shadow(const Rect& r, int shadow) {
  if (shadow > 0) {
    const std::string pair(2, kLightShade);
    for (int row = r.top; row <= r.bottom + 1; ++row)
      write_clipped(pair, row, r.left - 3, shadow & 0xFF);
    write_clipped(std::string(r.right - r.left + 3, kLightShade), r.bottom + 2, r.left - 3,
                  shadow & 0xFF);
  } else if (shadow >= -2) {
    const int attr = shadow == -1 ? 0x00 : kDarkGrey;
    PAINTAREA(r.top, r.left - 3, r.bottom + 1, r.left - 2, attr);
    PAINTAREA(r.bottom + 2, r.left - 3, r.bottom + 2, r.right - 1, attr);
  } else {
    PAINTAREA(r.top, r.right + 2, r.bottom + 2, r.right + 3, kDarkGrey);
    PAINTAREA(r.bottom + 2, r.left + 1, r.bottom + 2, r.right + 2, kDarkGrey);
  }
}

struct Look {
  const FrameChars& chars;
  int attr;
  int background;
  int shadow;
  int title_colour;
  const std::string& title;
};

// One frame with its blank interior, title and shadow, at the rectangle r.
void draw_frame(const Rect& r, const Look& look) {
  const int width = r.right - r.left + 1;
  const FrameChars& f = look.chars;
  std::string top = line(f.top_left, f.top, f.top_right, width);
  const bool titled = !look.title.empty() && static_cast<int>(look.title.size()) <= width - 3;
  if (titled) top.replace(1, look.title.size() + 2, "[" + look.title + "]");
  write_clipped(top, r.top - 1, r.left - 1, look.attr);
  if (titled && look.title_colour >= 0) {
    const int title_attr = look.title_colour < 32 ? MAKEATTR(look.title_colour, look.background)
                                                  : look.title_colour & 0xFF;
    write_clipped(look.title, r.top - 1, r.left + 1, title_attr);
  }
  const std::string middle = line(f.side, ' ', f.side, width);
  for (int row = r.top; row <= r.bottom; ++row) write_clipped(middle, row, r.left - 1, look.attr);
  write_clipped(line(f.bottom_left, f.bottom, f.bottom_right, width), r.bottom + 1, r.left - 1,
                look.attr);
  if (look.shadow != 0) draw_shadow(r, look.shadow);
}

// Draws ever larger frames from the centre of `full` out to its full size.
void grow_frames(const Rect& full, const Look& look, long pause) {
  const int half_width = (full.right - full.left + 1) / 2;
  const int half_height = (full.bottom - full.top + 1) / 2;
  Rect cur{full.top + half_height, full.left + half_width, full.bottom - half_height,
           full.right - half_width};
  do {
    if (full.left < cur.left) cur.left = std::max(cur.left - 3, full.left);
    if (full.right > cur.right) cur.right = std::min(cur.right + 3, full.right);
    if (full.top < cur.top) --cur.top;
    if (full.bottom > cur.bottom) ++cur.bottom;
    draw_frame(cur, look);
    RETRACEWAIT(pause);
  } while (!(cur == full));
}

}  // namespace

// Draws a framed window, growing it from its centre when asked, and hands back the
// request with its one-shot settings (grow, shadow, title) reset for the next call.
FrameRequest OPENWINDOW(FrameRequest request) {
  SETCURSOR({}, {}, 0);
  if (request.style < 0 || request.style > 4) request.style = 0;
  const Rect full{request.top, request.left, request.bottom, request.right};
  const Look look{kFrames[request.style],
                  MAKEATTR(request.fg, request.bg),
                  request.bg,
                  request.shadow,
                  request.title_colour,
                  request.title};
  // An inverted interior has no frame to draw; a frame with an empty interior
  // (right = left - 1) still has its corners.
  if (full.right >= full.left - 1 && full.bottom >= full.top - 1) {
    if (request.grow == 0 || full.right < full.left || full.bottom < full.top) {
      draw_frame(full, look);
    } else {
      grow_frames(full, look, request.grow > 0 ? request.grow : 0);
    }
  }
  request.title.clear();
  request.shadow = 0;
  request.grow = 0;
  return request;
}

}  // namespace console
