#pragma once
// The screen array to terminal bytes: each frame is compared with the last one sent and
// only what differs goes out, with the cheapest cursor moves and pen changes, CP437
// characters as UTF-8, and the cursor's place, visibility and shape at the end. The
// writer only makes bytes; its owner writes them, one write per frame.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "console/cursor.h"
#include "console/screen.h"
#include "console/tty/rendition.h"
#include "console/tty/terminfo.h"

namespace console::tty {

class OutputWriter {
 public:
  explicit OutputWriter(const Capabilities& caps);
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // The bytes that take the terminal from the last frame to this one; empty when
  // nothing it shows would change.
  std::string frame(const ScreenCells& cells, const CursorState& cursor, int blink_mode);

  // A screen of its own for a window too small for the frame: the lines in the middle,
  // cut to the width, the cursor hidden. The next frame draws everything again.
  std::string notice(std::string_view first, std::string_view second, int rows, int cols);

  // What the terminal shows is no longer known (start, a resize, another program ran):
  // the next frame clears it and draws it whole.
  void forget();

  // The window's width: only in a window exactly as wide as the frame does writing the
  // last column take the next character to the next row. The screen is then drawn whole.
  void set_width(int cols);

  // Frames are bracketed as synchronised updates from now on (or no longer).
  void set_synchronised(bool on) { synchronised_ = on; }

 private:
  struct Shown {
    int ch = -1;  // the CP437 byte; -1: not known
    Look look;
  };
  struct Place {
    int row;
    int col;
  };

  // A movement capability with its parameters, expanded once and kept.
  const std::string& expanded(const std::string& format, int p1, int p2 = 0) const;
  bool looks_same(const Shown& shown, int ch, const Look& look) const;
  std::string move(Place to) const;
  std::string across(int row, int from_col, int to_col) const;
  std::string rewrite(int row, int from_col, int to_col) const;
  void put(std::string& out, int row, int col, std::uint8_t ch, const Look& look);
  void place_cursor(std::string& out, const CursorState& cursor);

  Capabilities caps_;
  Renditions renditions_;
  std::array<Shown, kRows * kCols> shown_{};
  std::optional<Place> at_;  // where the terminal's cursor is, when known
  // After the last column of this row the next character goes to the next row's start
  // (a deferred wrap), although the cursor's place is not known for moves.
  std::optional<int> wrap_row_;
  std::optional<Look> pen_;  // the terminal's pen, when known
  int visibility_ = -1;      // 0 hidden, 1 normal, 2 very visible; -1 not known
  int shape_ = -1;           // the last shape sent with Ss; -1 not known
  bool cleared_ = false;     // the screen was cleared since forget()
  bool synchronised_ = false;
  bool exact_width_ = true;
  mutable std::map<std::tuple<const std::string*, int, int>, std::string> expansions_;
};

}  // namespace console::tty
