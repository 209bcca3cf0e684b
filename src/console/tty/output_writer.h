#pragma once
// The screen array to terminal bytes: each frame is compared with the last one sent and
// only what differs goes out, with the cheapest cursor moves and pen changes, CP437
// characters as UTF-8, and the cursor's place, visibility and shape at the end. Rows
// that moved are scrolled into place, and where erased cells take the pen's background,
// blank runs are erased. The writer only makes bytes; its owner writes them, one write
// per frame.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console/cursor.h"
#include "console/screen.h"
#include "console/tty/rendition.h"
#include "console/tty/row_scroll.h"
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

  // The window's size: only in a window exactly as wide as the frame does writing the
  // last column take the next character to the next row, and only in one exactly the
  // frame's size are rows scrolled and erased to their end (elsewhere that would reach
  // past the frame). The screen is then drawn whole.
  void set_size(int rows, int cols);

  // Frames are bracketed as synchronised updates from now on (or no longer).
  void set_synchronised(bool on) { synchronised_ = on; }

  // One way to scroll rows into place, tried against the others: by a scroll region or
  // by lines deleted and inserted, and the pen the exposed rows are blanked in.
  enum class ExposedPen { kAsItIs, kOfTheRowsEnd, kOfTheirCommonestBlank };
  struct ScrollWay {
    bool by_region;
    ExposedPen pen;
  };

 private:
  struct Shown {
    int ch = -1;  // the CP437 byte; -1: not known
    Look look;
  };
  struct Place {
    int row;
    int col;
  };
  using Cells = std::array<Shown, kRows * kCols>;
  // What the terminal shows, where its cursor is and its pen, as far as known.
  struct Display {
    Cells cells{};
    std::optional<Place> at;  // the terminal's cursor
    // After the last column of this row the next character goes to the next row's
    // start (a deferred wrap), although the cursor's place is not known for moves.
    std::optional<int> wrap_row;
    std::optional<Look> pen;
  };

  // A movement capability with its parameters, expanded once and kept.
  const std::string& expanded(const std::string& format, int p1, int p2 = 0) const;
  bool looks_same(const Shown& shown, int ch, const Look& look) const;
  std::string move(const Display& d, Place to) const;
  std::string across(const Display& d, int row, int from_col, int to_col) const;
  std::string rewrite(const Display& d, int row, int from_col, int to_col) const;
  std::string by_tabs(const Display& d, int row, int from_col, int to_col) const;
  void put(std::string& out, Display& d, int row, int col, const Shown& want) const;
  int erase(std::string& out, Display& d, const Cells& wanted, int row, int col,
            const Look& look) const;
  Look with_pen_ink(const Display& d, Look look) const;
  Look blank_pen(const Display& d, const Cells& wanted, int i) const;
  int paint_cell(std::string& out, Display& d, const Cells& wanted, int i) const;
  void paint_span(std::string& out, Display& d, const Cells& wanted, int row, int from,
                  int to) const;
  std::string paint_row_from(Display& d, const Cells& wanted, int row, int split) const;
  std::vector<int> row_splits(const Display& d, const Cells& wanted, int row) const;
  std::string paint(Display& d, const Cells& wanted, int first_row, bool rotating) const;
  std::string paint_served(Display& d, const Cells& wanted) const;
  std::string paint_by_look(Display& d, const Cells& wanted) const;
  std::size_t cost(const Display& d, const std::string& bytes,
                   const std::optional<Place>& cursor) const;
  std::string painted(Display& d, const Cells& wanted, const std::optional<Place>& cursor,
                      bool every_order) const;
  std::optional<Look> commonest_blank(const Cells& wanted, int first, int last) const;
  std::string cleared(Display& d, const Cells& wanted) const;
  std::string scrolled(Display& d, const ScrollMove& m, ScrollWay way, const Cells& wanted) const;
  std::string by_region(const ScrollMove& m) const;
  std::string by_lines(const Display& d, const ScrollMove& m) const;
  static Place place_of(const CursorState& cursor);
  void place_cursor(std::string& out, Display& d, const CursorState& cursor);

  Capabilities caps_;
  Renditions renditions_;
  std::string region_reset_;  // the scroll region back to the whole window
  Display shown_;
  int visibility_ = -1;   // 0 hidden, 1 normal, 2 very visible; -1 not known
  int shape_ = -1;        // the last shape sent with Ss; -1 not known
  bool cleared_ = false;  // the screen was cleared since forget()
  bool synchronised_ = false;
  bool exact_width_ = true;
  bool exact_height_ = true;
  mutable std::map<std::tuple<const std::string*, int, int>, std::string> expansions_;
};

}  // namespace console::tty
