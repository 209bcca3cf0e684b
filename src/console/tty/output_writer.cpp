// Frames as the fewest bytes: changed cells only, cheapest moves, pen changes by need.

#include "console/tty/output_writer.h"

#include <algorithm>

#include "base/cp437.h"

namespace console::tty {
namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

// Writing over unchanged cells is a way to move right; past this many it never pays.
constexpr int kLongestRewrite = 8;

// DECSCUSR shapes: blinking block and blinking underline, as the PC cursor blinks.
constexpr int kBlockShape = 1;
constexpr int kUnderlineShape = 3;

bool blank(int ch) { return ch == ' ' || ch == 0; }

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

void keep_shorter(std::string& best, std::string candidate, bool valid = true) {
  if (valid && (best.empty() || candidate.size() < best.size())) best = std::move(candidate);
}

}  // namespace

OutputWriter::OutputWriter(const Capabilities& caps) : caps_(caps), renditions_(caps) {}

const std::string& OutputWriter::expanded(const std::string& format, int p1, int p2) const {
  const auto key = std::make_tuple(&format, p1, p2);
  auto it = expansions_.find(key);
  if (it == expansions_.end()) it = expansions_.emplace(key, expand(format, p1, p2)).first;
  return it->second;
}

void OutputWriter::set_width(int cols) {
  exact_width_ = cols == kCols;
  forget();
}

void OutputWriter::forget() {
  shown_.fill(Shown{});
  at_.reset();
  wrap_row_.reset();
  pen_.reset();
  visibility_ = -1;
  shape_ = -1;
  cleared_ = false;
}

// A blank shows only its background (and reverse, underline): its foreground is unseen.
bool OutputWriter::looks_same(const Shown& shown, int ch, const Look& look) const {
  if (shown.ch < 0) return false;
  if (blank(shown.ch) && blank(ch)) {
    return shown.look.bg == look.bg && shown.look.reverse == look.reverse &&
           shown.look.underline == look.underline;
  }
  return shown.ch == ch && shown.look == look;
}

// The cells between two columns written again as they are, when the pen suits them all.
std::string OutputWriter::rewrite(int row, int from_col, int to_col) const {
  if (!pen_ || to_col - from_col > kLongestRewrite) return {};
  std::string out;
  for (int col = from_col; col < to_col; ++col) {
    const Shown& s = shown_[row * kCols + col];
    if (!looks_same(s, s.ch, *pen_)) return {};
    out += base::cp437::to_utf8(static_cast<std::uint8_t>(s.ch));
  }
  return out;
}

// Along one row, from a known column.
std::string OutputWriter::across(int row, int from_col, int to_col) const {
  const int d = to_col - from_col;
  if (d == 0) return {};
  std::string best;
  keep_shorter(best, expanded(caps_.hpa, to_col), !caps_.hpa.empty());
  if (d > 0) {
    keep_shorter(best, caps_.cuf1, d == 1 && !caps_.cuf1.empty());
    keep_shorter(best, expanded(caps_.cuf, d), !caps_.cuf.empty());
    std::string over = rewrite(row, from_col, to_col);
    keep_shorter(best, over, !over.empty());
  } else {
    keep_shorter(best, repeated(caps_.cub1, -d), -d <= 4 && !caps_.cub1.empty());
    keep_shorter(best, expanded(caps_.cub, -d), !caps_.cub.empty());
  }
  if (!caps_.cr.empty() && to_col < from_col) {
    std::string from_start = caps_.cr;
    if (to_col > 0) {
      std::string rest;
      keep_shorter(rest, caps_.cuf1, to_col == 1 && !caps_.cuf1.empty());
      keep_shorter(rest, expanded(caps_.cuf, to_col), !caps_.cuf.empty());
      from_start = rest.empty() ? std::string() : from_start + rest;
    }
    keep_shorter(best, from_start, !from_start.empty());
  }
  return best;
}

std::string OutputWriter::move(Place to) const {
  if (!at_ && wrap_row_ && to.row == *wrap_row_ + 1 && to.col == 0) return {};
  if (at_ && at_->row == to.row && at_->col == to.col) return {};
  std::string best = expanded(caps_.cup, to.row, to.col);
  if (to.row == 0 && to.col == 0) keep_shorter(best, caps_.home, !caps_.home.empty());
  if (!at_) return best;
  const int d = to.row - at_->row;
  std::string down;
  if (d != 0) {
    keep_shorter(down, expanded(caps_.vpa, to.row), !caps_.vpa.empty());
    if (d > 0) {
      keep_shorter(down, repeated(caps_.cud1, d), d <= 4 && !caps_.cud1.empty());
      keep_shorter(down, expanded(caps_.cud, d), !caps_.cud.empty());
    } else {
      keep_shorter(down, repeated(caps_.cuu1, -d), -d <= 4 && !caps_.cuu1.empty());
      keep_shorter(down, expanded(caps_.cuu, -d), !caps_.cuu.empty());
    }
    if (down.empty()) return best;
  }
  std::string side = across(to.row, at_->col, to.col);
  if (side.empty() && at_->col != to.col) return best;
  keep_shorter(best, down + side);
  return best;
}

void OutputWriter::put(std::string& out, int row, int col, std::uint8_t ch, const Look& look) {
  // Without a deferred wrap the bottom-right cell would scroll the screen: it is written
  // with wrapping off, or not at all.
  const bool last = row == kRows - 1 && col == kCols - 1;
  const bool scrolls = last && caps_.auto_margins && !caps_.eat_newline;
  if (scrolls && caps_.rmam.empty()) {
    shown_[row * kCols + col] = Shown{ch, look};
    return;
  }
  out += move(Place{row, col});
  // A blank keeps any pen that shows its background the same.
  const bool pen_serves = pen_ && blank(ch) && pen_->bg == look.bg &&
                          pen_->reverse == look.reverse && pen_->underline == look.underline;
  if (!pen_serves) {
    out += renditions_.change(pen_, look);
    pen_ = look;
  }
  if (scrolls) out += caps_.rmam;
  out += base::cp437::to_utf8(ch);
  if (scrolls) out += caps_.smam;
  shown_[row * kCols + col] = Shown{ch, *pen_};
  // Past the last column the terminal's cursor waits to wrap: its place is not certain.
  wrap_row_.reset();
  if (col + 1 < kCols) {
    at_ = Place{row, col + 1};
  } else {
    at_.reset();
    if (exact_width_ && caps_.auto_margins && caps_.eat_newline && !scrolls) wrap_row_ = row;
  }
}

void OutputWriter::place_cursor(std::string& out, const CursorState& cursor) {
  const bool block = cursor.first_line <= 3;
  int visibility = cursor.visible ? 1 : 0;
  // Without a shape capability a block is the entry's "very visible" cursor.
  if (cursor.visible && block && caps_.ss.empty() && !caps_.cvvis.empty()) visibility = 2;
  if (visibility != visibility_) {
    if (visibility == 0) {
      out += caps_.civis;
    } else {
      // Some entries (tmux, screen) make "very visible" a mere shape change that does
      // not show a hidden cursor: show it first.
      if (visibility == 1 || visibility_ != 1) out += caps_.cnorm;
      if (visibility == 2) out += caps_.cvvis;
    }
    visibility_ = visibility;
  }
  if (!cursor.visible) return;
  const int shape = block ? kBlockShape : kUnderlineShape;
  if (!caps_.ss.empty() && shape != shape_) {
    out += expand(caps_.ss, shape);
    shape_ = shape;
  }
  const Place want{std::clamp(cursor.row, 1, kRows) - 1, std::clamp(cursor.col, 1, kCols) - 1};
  out += move(want);
  at_ = want;
  wrap_row_.reset();
}

std::string OutputWriter::frame(const ScreenCells& cells, const CursorState& cursor,
                                int blink_mode) {
  std::string out;
  if (!cleared_) {
    out += caps_.sgr0;
    out += caps_.clear;
    pen_ = Look{};
    at_ = Place{0, 0};
    // A cleared screen is blank in the terminal's own colours.
    shown_.fill(Shown{' ', Look{}});
    cleared_ = true;
  }
  for (int i = 0; i < kRows * kCols; ++i) {
    const Cell cell = cells[i];
    const Look look = renditions_.look_of(cell.attr, blink_mode);
    if (looks_same(shown_[i], cell.ch, look)) continue;
    put(out, i / kCols, i % kCols, cell.ch, look);
  }
  place_cursor(out, cursor);
  if (out.empty() || !synchronised_) return out;
  return std::string(kSyncBegin) + out + std::string(kSyncEnd);
}

std::string OutputWriter::notice(std::string_view first, std::string_view second, int rows,
                                 int cols) {
  forget();
  std::string out = caps_.sgr0 + caps_.clear + caps_.civis;
  const int top = std::max(0, rows / 2 - 1);
  int row = top;
  for (std::string_view line : {first, second}) {
    if (row >= rows || cols <= 0) break;
    out += expanded(caps_.cup, row++, 0);
    out += line.substr(0, static_cast<std::size_t>(cols));
  }
  return out;
}

}  // namespace console::tty
