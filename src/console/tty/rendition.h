#pragma once
// How a cell's attribute byte looks on the terminal (colours, bold, blink, underline,
// reverse) and the fewest bytes that change the terminal's pen from one look to another.

#include <cstdint>
#include <optional>
#include <string>

#include "console/tty/terminfo.h"

namespace console::tty {

enum class ColourDepth { kNone, kEight, kFull };

// A pen: ANSI colour numbers (-1: the terminal's default) and attributes.
struct Look {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  friend bool operator==(const Look&, const Look&) = default;
};

class Renditions {
 public:
  explicit Renditions(const Capabilities& caps);

  ColourDepth depth() const { return depth_; }

  // The look of an attribute byte; blink_mode nonzero makes bit 7 blink instead of
  // selecting a bright background.
  Look look_of(std::uint8_t attr, int blink_mode) const;

  // Bytes that take the pen from `from` (none: not known) to `to`; empty when equal.
  std::string change(const std::optional<Look>& from, const Look& to) const;

 private:
  std::string ansi_change(const std::optional<Look>& from, const Look& to) const;
  std::string entry_change(const std::optional<Look>& from, const Look& to) const;

  Capabilities caps_;
  ColourDepth depth_ = ColourDepth::kNone;
  bool linux_console_ = false;
  // The entry's renditions are the plain ANSI ones, so one sequence can name several
  // changes at once and switch single attributes off.
  bool ansi_ = false;
};

}  // namespace console::tty
