// Frames as the fewest bytes: changed cells only, cheapest moves, pen changes by need,
// moved rows scrolled and blank runs erased where that is cheaper.

#include "console/tty/output_writer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/cp437.h"

namespace console::tty {
namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

// Writing over unchanged cells is a way to move right; past this many it never pays.
constexpr int kLongestRewrite = 8;

// Single steps (back, up, down) are a way to move; past this many a counted move is
// shorter.
constexpr int kMostSteps = 4;

// The scrolls tried for one frame: the blocks that put the most rows in place.
constexpr std::size_t kScrollsTried = 3;

using ExposedPen = OutputWriter::ExposedPen;
constexpr OutputWriter::ScrollWay kScrollWays[] = {{true, ExposedPen::kAsItIs},
                                                   {true, ExposedPen::kOfTheRowsEnd},
                                                   {true, ExposedPen::kOfTheirCommonestBlank},
                                                   {false, ExposedPen::kAsItIs},
                                                   {false, ExposedPen::kOfTheRowsEnd},
                                                   {false, ExposedPen::kOfTheirCommonestBlank}};

// The ways of beginning a frame (as it is, cleared, scrolled) that are painted in every
// order, the cheapest in the plain orders first.
constexpr std::size_t kWaysPaintedInEveryOrder = 3;

// A frame that costs more than this many bytes is also tried as a cleared screen
// drawn anew.
constexpr std::size_t kClearWorthTrying = 200;

// The cursor shown again (DECTCEM), as an entry's "very visible" may do by itself.
constexpr std::string_view kShowCursor = "\x1b[?25h";

// DECSCUSR shapes: blinking block and blinking underline, as the PC cursor blinks.
constexpr int kBlockShape = 1;
constexpr int kUnderlineShape = 3;

bool blank(int ch) { return ch == ' ' || ch == 0; }

// What a blank shows of its look: its background, reverse, underline, and blink, which is a
// bright background on the Linux console; its foreground and bold are unseen.
bool blanks_look_same(const Look& a, const Look& b) {
  return a.bg == b.bg && a.reverse == b.reverse && a.underline == b.underline && a.blink == b.blink;
}

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

void keep_shorter(std::string& best, std::string candidate, bool valid = true) {
  if (valid && (best.empty() || candidate.size() < best.size())) best = std::move(candidate);
}

// Erasing gives cells the pen's colours but none of its attributes: a pen with one
// that a blank shows (reverse, underline) or that may colour the background (blink on
// the Linux console) does not erase.
bool erasable(const Look& look) { return !look.reverse && !look.underline && !look.blink; }

// What an erased cell shows under this pen.
Look erased_look(const Look& pen) { return Look{pen.fg, pen.bg}; }

// A cell's looks as a number; blanks by what a blank shows.
std::uint64_t cell_key(int ch, const Look& look) {
  std::uint64_t key = static_cast<std::uint64_t>(look.bg + 1) |
                      static_cast<std::uint64_t>(look.reverse) << 8 |
                      static_cast<std::uint64_t>(look.underline) << 9;
  if (blank(ch)) return key | std::uint64_t{1} << 40;
  return key | static_cast<std::uint64_t>(look.fg + 1) << 10 |
         static_cast<std::uint64_t>(look.bold) << 18 |
         static_cast<std::uint64_t>(look.blink) << 19 | static_cast<std::uint64_t>(ch) << 20;
}

// Each row's looks as one number; rows with a cell not known get kUnknownRow.
template <typename Cells>
RowHashes row_hashes(const Cells& cells) {
  RowHashes hashes{};
  for (int row = 0; row < kRows; ++row) {
    std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
    bool known = true;
    for (int col = 0; col < kCols; ++col) {
      const auto& c = cells[row * kCols + col];
      known = known && c.ch >= 0;
      h = (h ^ cell_key(c.ch, c.look)) * 1099511628211ULL;
    }
    hashes[row] = !known ? kUnknownRow : h == kUnknownRow ? 1 : h;
  }
  return hashes;
}

}  // namespace

OutputWriter::OutputWriter(const Capabilities& caps)
    : caps_(caps), renditions_(caps), region_reset_(region_reset(caps)) {}

const std::string& OutputWriter::expanded(const std::string& format, int p1, int p2) const {
  const auto key = std::make_tuple(&format, p1, p2);
  auto it = expansions_.find(key);
  if (it == expansions_.end()) it = expansions_.emplace(key, expand(format, p1, p2)).first;
  return it->second;
}

void OutputWriter::set_size(int rows, int cols) {
  exact_width_ = cols == kCols;
  exact_height_ = rows == kRows;
  forget();
}

void OutputWriter::forget() {
  shown_ = Display{};
  visibility_ = -1;
  shape_ = -1;
  cleared_ = false;
}

bool OutputWriter::looks_same(const Shown& shown, int ch, const Look& look) const {
  if (shown.ch < 0) return false;
  if (blank(shown.ch) && blank(ch)) return blanks_look_same(shown.look, look);
  return shown.ch == ch && shown.look == look;
}

// The cells between two columns written again as they are, when the pen suits them all.
std::string OutputWriter::rewrite(const Display& d, int row, int from_col, int to_col) const {
  if (!d.pen || to_col - from_col > kLongestRewrite) return {};
  std::string out;
  for (int col = from_col; col < to_col; ++col) {
    const Shown& s = d.cells[row * kCols + col];
    if (!looks_same(s, s.ch, *d.pen)) return {};
    out += base::cp437::to_utf8(static_cast<std::uint8_t>(s.ch));
  }
  return out;
}

// Along one row, from a known column.
std::string OutputWriter::across(const Display& d, int row, int from_col, int to_col) const {
  const int dist = to_col - from_col;
  if (dist == 0) return {};
  std::string best;
  keep_shorter(best, expanded(caps_.hpa, to_col), !caps_.hpa.empty());
  if (dist > 0) {
    keep_shorter(best, caps_.cuf1, dist == 1 && !caps_.cuf1.empty());
    keep_shorter(best, expanded(caps_.cuf, dist), !caps_.cuf.empty());
    std::string over = rewrite(d, row, from_col, to_col);
    keep_shorter(best, over, !over.empty());
    std::string tabs = by_tabs(d, row, from_col, to_col);
    keep_shorter(best, tabs, !tabs.empty());
  } else {
    keep_shorter(best, repeated(caps_.cub1, -dist), -dist <= kMostSteps && !caps_.cub1.empty());
    keep_shorter(best, expanded(caps_.cub, -dist), !caps_.cub.empty());
  }
  if (!caps_.cr.empty() && to_col < from_col) {
    // To the row's start, then right as from there (a step, tab stops, writing over).
    const std::string rest = across(d, row, 0, to_col);
    keep_shorter(best, caps_.cr + rest, to_col == 0 || !rest.empty());
  }
  return best;
}

// Right by tab stops, the rest by a step or writing over, or to the stop just past the
// column and back a few steps; empty when no stop is on the way or they are not known.
// Tab stops stay where the terminal set them at start.
std::string OutputWriter::by_tabs(const Display& d, int row, int from_col, int to_col) const {
  const int every = caps_.tabs_every;
  if (caps_.ht.empty() || every <= 0) return {};
  const auto tabs_to = [&](int stop) {
    return repeated(caps_.ht, stop / every - from_col / every);
  };
  std::string best;
  const int next_stop = (to_col / every + 1) * every;
  const int back = next_stop - to_col;
  keep_shorter(best, tabs_to(next_stop) + repeated(caps_.cub1, back),
               next_stop < kCols && back <= kMostSteps && !caps_.cub1.empty());
  const int last_stop = to_col / every * every;
  if (last_stop <= from_col) return best;
  if (last_stop == to_col) {
    keep_shorter(best, tabs_to(last_stop));
    return best;
  }
  std::string rest;
  keep_shorter(rest, caps_.cuf1, to_col - last_stop == 1 && !caps_.cuf1.empty());
  keep_shorter(rest, expanded(caps_.cuf, to_col - last_stop), !caps_.cuf.empty());
  std::string over = rewrite(d, row, last_stop, to_col);
  keep_shorter(rest, over, !over.empty());
  keep_shorter(best, tabs_to(last_stop) + rest, !rest.empty());
  return best;
}

std::string OutputWriter::move(const Display& d, Place to) const {
  if (!d.at && d.wrap_row && to.row == *d.wrap_row + 1 && to.col == 0) return {};
  if (d.at && d.at->row == to.row && d.at->col == to.col) return {};
  std::string best = expanded(caps_.cup, to.row, to.col);
  if (to.row == 0 && to.col == 0) keep_shorter(best, caps_.home, !caps_.home.empty());
  if (!d.at) return best;
  const int dist = to.row - d.at->row;
  std::string down;
  if (dist != 0) {
    keep_shorter(down, expanded(caps_.vpa, to.row), !caps_.vpa.empty());
    if (dist > 0) {
      keep_shorter(down, repeated(caps_.cud1, dist), dist <= kMostSteps && !caps_.cud1.empty());
      keep_shorter(down, expanded(caps_.cud, dist), !caps_.cud.empty());
    } else {
      keep_shorter(down, repeated(caps_.cuu1, -dist), -dist <= kMostSteps && !caps_.cuu1.empty());
      keep_shorter(down, expanded(caps_.cuu, -dist), !caps_.cuu.empty());
    }
    if (down.empty()) return best;
  }
  std::string side = across(d, to.row, d.at->col, to.col);
  if (side.empty() && d.at->col != to.col) return best;
  keep_shorter(best, down + side);
  return best;
}

void OutputWriter::put(std::string& out, Display& d, int row, int col, const Shown& want) const {
  const auto ch = static_cast<std::uint8_t>(want.ch);
  const Look& look = want.look;
  // Without a deferred wrap the bottom-right cell would scroll the screen: it is written
  // with wrapping off, or not at all.
  const bool last = row == kRows - 1 && col == kCols - 1;
  const bool scrolls = last && caps_.auto_margins && !caps_.eat_newline;
  if (scrolls && caps_.rmam.empty()) {
    d.cells[row * kCols + col] = want;
    return;
  }
  out += move(d, Place{row, col});
  // A blank keeps any pen that shows its background the same.
  const bool pen_serves = d.pen && blank(ch) && blanks_look_same(*d.pen, look);
  if (!pen_serves) {
    out += renditions_.change(d.pen, look);
    d.pen = look;
  }
  if (scrolls) out += caps_.rmam;
  out += base::cp437::to_utf8(ch);
  if (scrolls) out += caps_.smam;
  d.cells[row * kCols + col] = Shown{ch, *d.pen};
  // Past the last column the terminal's cursor waits to wrap: its place is not certain.
  d.wrap_row.reset();
  if (col + 1 < kCols) {
    d.at = Place{row, col + 1};
  } else {
    d.at.reset();
    if (exact_width_ && caps_.auto_margins && caps_.eat_newline && !scrolls) d.wrap_row = row;
  }
}

// The blank run from (row, col) erased, where the entry erases in the pen's colours and
// that is cheaper than writing it: to the end of the screen, to the end of the row, or
// so many characters. The run's length, or 0 when it is to be written.
int OutputWriter::erase(std::string& out, Display& d, const Cells& wanted, int row, int col,
                        const Look& look) const {
  if (!caps_.bce || !blank(wanted[row * kCols + col].ch) || !erasable(look)) return 0;
  auto same_blank = [&](int i) {
    return blank(wanted[i].ch) && erasable(wanted[i].look) && wanted[i].look.bg == look.bg;
  };
  int end = col;
  int last_changed = col;
  for (; end < kCols && same_blank(row * kCols + end); ++end) {
    const Shown& w = wanted[row * kCols + end];
    if (!looks_same(d.cells[row * kCols + end], w.ch, w.look)) last_changed = end;
  }
  const int first_below = (row + 1) * kCols;
  bool blank_below = end == kCols && exact_width_ && exact_height_;
  bool changed_below = false;
  for (int i = first_below; blank_below && i < kRows * kCols; ++i) {
    blank_below = same_blank(i);
    changed_below = changed_below || !looks_same(d.cells[i], wanted[i].ch, wanted[i].look);
  }
  std::string how;
  bool by_count = false;
  int erased_to = row * kCols + end;
  if (blank_below && changed_below && !caps_.ed.empty()) {
    how = caps_.ed;
    erased_to = kRows * kCols;
  } else if (end == kCols && exact_width_ && !caps_.el.empty()) {
    how = caps_.el;
  } else if (!caps_.ech.empty()) {
    how = expanded(caps_.ech, end - col);
    by_count = true;
  } else {
    return 0;
  }
  // The cursor stays where the erasing began, and the row's next change is further on.
  const std::size_t erasing = how.size() + (end < kCols ? across(d, row, col, end).size() : 0);
  const bool more_below = erased_to > row * kCols + end;
  if (!more_below && erasing >= static_cast<std::size_t>(last_changed - col + 1)) return 0;
  // An erase needs the cursor exactly there, not waiting to wrap onto the row.
  if (!d.at) d.wrap_row.reset();
  // Where the row up to the run is blank alike already, the erase may begin at the row's
  // start, where a move is often shorter.
  int from = col;
  std::string to_start = move(d, Place{row, col});
  bool blank_before = true;
  for (int i = row * kCols; blank_before && i < row * kCols + col; ++i) {
    blank_before = same_blank(i) && looks_same(d.cells[i], wanted[i].ch, wanted[i].look);
  }
  if (blank_before && col > 0) {
    const std::string from_start = by_count ? expanded(caps_.ech, end) : how;
    std::string to_row_start = move(d, Place{row, 0});
    // Weighed with the move on from there to the next cell that differs.
    int next = erased_to;
    while (next < kRows * kCols && looks_same(d.cells[next], wanted[next].ch, wanted[next].look)) {
      ++next;
    }
    const auto on_from = [&](int start) -> std::size_t {
      if (next == kRows * kCols) return 0;
      const std::optional<Place> at = std::exchange(d.at, Place{row, start});
      const std::size_t bytes = move(d, Place{next / kCols, next % kCols}).size();
      d.at = at;
      return bytes;
    };
    if (to_row_start.size() + from_start.size() + on_from(0) <
        to_start.size() + how.size() + on_from(col)) {
      from = 0;
      to_start = std::move(to_row_start);
      how = from_start;
    }
  }
  out += to_start;
  if (!(d.pen && erasable(*d.pen) && d.pen->bg == look.bg)) {
    out += renditions_.change(d.pen, look);
    d.pen = look;
  }
  out += how;
  std::fill(d.cells.begin() + row * kCols + from, d.cells.begin() + erased_to,
            Shown{' ', erased_look(*d.pen)});
  d.at = Place{row, from};
  d.wrap_row.reset();
  return end - col;
}

// A blank's look with the pen's foreground and bold, which it does not show (unless
// reversed); the look itself when the pen is not known.
Look OutputWriter::with_pen_ink(const Display& d, Look look) const {
  if (!d.pen || look.reverse) return look;
  look.fg = d.pen->fg;
  look.bold = d.pen->bold;
  return look;
}

// The pen for the blank wanted at i: its look, or that look with the pen's foreground
// and bold, which a blank does not show, when that makes this change and the next one
// (in this row or the next) shorter.
Look OutputWriter::blank_pen(const Display& d, const Cells& wanted, int i) const {
  const Look& look = wanted[i].look;
  const Look kept = with_pen_ink(d, look);
  if (kept == look) return look;
  std::optional<Look> next;
  const int end = std::min(kRows, i / kCols + 2) * kCols;
  for (int j = i + 1; !next && j < end; ++j) {
    if (!blank(wanted[j].ch) && !looks_same(d.cells[j], wanted[j].ch, wanted[j].look)) {
      next = wanted[j].look;
    }
  }
  const auto cost = [&](const Look& pen) {
    return renditions_.change(d.pen, pen).size() +
           (next ? renditions_.change(pen, *next).size() : 0);
  };
  return cost(kept) < cost(look) ? kept : look;
}

// The cell wanted at i, which differs, written or erased with the blanks after it; how
// many cells that took.
int OutputWriter::paint_cell(std::string& out, Display& d, const Cells& wanted, int i) const {
  Shown want = wanted[i];
  if (blank(want.ch)) want.look = blank_pen(d, wanted, i);
  if (const int erased = erase(out, d, wanted, i / kCols, i % kCols, want.look); erased > 0) {
    return erased;
  }
  put(out, d, i / kCols, i % kCols, want);
  return 1;
}

// The cells of one row from `from` to before `to` that differ, in reading order.
void OutputWriter::paint_span(std::string& out, Display& d, const Cells& wanted, int row, int from,
                              int to) const {
  for (int i = row * kCols + from; i < row * kCols + to;) {
    i += looks_same(d.cells[i], wanted[i].ch, wanted[i].look) ? 1 : paint_cell(out, d, wanted, i);
  }
}

// One row that differs, begun at column `split` and come round to its start: a row
// entered from its end, as the row above left the cursor, need not move back first.
std::string OutputWriter::paint_row_from(Display& d, const Cells& wanted, int row,
                                         int split) const {
  std::string out;
  paint_span(out, d, wanted, row, split, kCols);
  paint_span(out, d, wanted, row, 0, split);
  return out;
}

// Where a row may be begun other than at its start: at the changed cells nearest the
// column the cursor is in, and at the start of the run of changed cells before it.
std::vector<int> OutputWriter::row_splits(const Display& d, const Cells& wanted, int row) const {
  std::vector<int> splits;
  if (!d.at) return splits;
  const auto changed = [&](int col) {
    const int i = row * kCols + col;
    return !looks_same(d.cells[i], wanted[i].ch, wanted[i].look);
  };
  const int x = std::min(d.at->col, kCols - 1);
  int before = x;
  while (before > 0 && !changed(before)) --before;
  int run_start = before;
  while (run_start > 0 && changed(run_start - 1)) --run_start;
  int after = x;
  while (after < kCols && !changed(after)) ++after;
  int first = 0;
  while (first < kCols && !changed(first)) ++first;
  // Begun at its first change, the row is painted as from its start.
  for (int split : {before, run_start, after}) {
    if (split > first && split < kCols && changed(split) &&
        std::find(splits.begin(), splits.end(), split) == splits.end()) {
      splits.push_back(split);
    }
  }
  return splits;
}

// The cells that differ in reading order, from the start of `first_row` on and then
// round from the top; with `rotating`, each row begun where it costs least.
std::string OutputWriter::paint(Display& d, const Cells& wanted, int first_row,
                                bool rotating) const {
  std::string out;
  for (int k = 0; k < kRows; ++k) {
    const int row = (first_row + k) % kRows;
    const std::vector<int> splits = rotating ? row_splits(d, wanted, row) : std::vector<int>{};
    if (splits.empty()) {
      paint_span(out, d, wanted, row, 0, kCols);
      continue;
    }
    const Display before = d;
    std::string best = paint_row_from(d, wanted, row, 0);
    for (int split : splits) {
      Display tried = before;
      std::string bytes = paint_row_from(tried, wanted, row, split);
      if (bytes.size() >= best.size()) continue;
      best = std::move(bytes);
      d = std::move(tried);
    }
    out += best;
  }
  return out;
}

// The cells that differ and that the pen shows as they are, in reading order.
std::string OutputWriter::paint_served(Display& d, const Cells& wanted) const {
  std::string out;
  for (int i = 0; i < kRows * kCols && d.pen; ++i) {
    const Shown& w = wanted[i];
    if (looks_same(d.cells[i], w.ch, w.look)) continue;
    const bool served = blank(w.ch) ? blanks_look_same(*d.pen, w.look) : *d.pen == w.look;
    if (served) paint_cell(out, d, wanted, i);
  }
  return out;
}

// The cells that differ, all of one look before the next (in the order the looks first
// come), so that the pen changes once a look at the cost of more moves.
std::string OutputWriter::paint_by_look(Display& d, const Cells& wanted) const {
  std::vector<std::pair<Look, std::vector<int>>> by_look;
  for (int i = 0; i < kRows * kCols; ++i) {
    if (looks_same(d.cells[i], wanted[i].ch, wanted[i].look)) continue;
    auto it = std::find_if(by_look.begin(), by_look.end(),
                           [&](const auto& entry) { return entry.first == wanted[i].look; });
    if (it == by_look.end()) it = by_look.insert(by_look.end(), {wanted[i].look, {}});
    it->second.push_back(i);
  }
  std::string out;
  for (const auto& [look, cells] : by_look) {
    for (int i : cells) {
      // An erase of an earlier cell may have taken this one along.
      if (!looks_same(d.cells[i], wanted[i].ch, wanted[i].look)) paint_cell(out, d, wanted, i);
    }
  }
  return out;
}

// The bytes and the move to where the cursor is shown at the end, if it is.
std::size_t OutputWriter::cost(const Display& d, const std::string& bytes,
                               const std::optional<Place>& cursor) const {
  return bytes.size() + (cursor ? move(d, *cursor).size() : 0);
}

// The cheapest order of painting: reading order; one colour at a time; or reading order
// from the row below the cursor's round to its own, so that painting ends near it. With
// `every_order`, the orders by rows are also tried with each row begun where it costs
// least, and every order also after the cells that the pen shows as it is.
std::string OutputWriter::painted(Display& d, const Cells& wanted,
                                  const std::optional<Place>& cursor, bool every_order) const {
  const Display from = d;
  std::string out;
  bool any = false;
  const auto keep_cheaper = [&](Display& other_d, std::string other) {
    if (any && cost(other_d, other, cursor) >= cost(d, out, cursor)) return;
    d = std::move(other_d);
    out = std::move(other);
    any = true;
  };
  // One display for every order tried: a frame is painted in little memory.
  Display tried;
  const auto each_order = [&](const Display& start, const std::string& before) {
    tried = start;
    keep_cheaper(tried, before + paint(tried, wanted, 0, false));
    tried = start;
    keep_cheaper(tried, before + paint_by_look(tried, wanted));
    for (bool rotating : {false, true}) {
      if (rotating && !every_order) break;
      if (rotating) {
        tried = start;
        keep_cheaper(tried, before + paint(tried, wanted, 0, true));
      }
      if (cursor && cursor->row + 1 < kRows) {
        tried = start;
        keep_cheaper(tried, before + paint(tried, wanted, cursor->row + 1, rotating));
      }
    }
  };
  each_order(from, std::string());
  if (!every_order) return out;
  Display served_d = from;
  const std::string served = paint_served(served_d, wanted);
  if (!served.empty()) each_order(served_d, served);
  return out;
}

// The look, as erased cells take it, of the commonest erasable blank among the wanted
// cells from `first` to before `last`; none when there is none.
std::optional<Look> OutputWriter::commonest_blank(const Cells& wanted, int first, int last) const {
  std::map<int, int> blanks_by_bg;
  std::optional<Look> commonest;
  int most = 0;
  for (int i = first; i < last; ++i) {
    const Shown& w = wanted[i];
    if (!blank(w.ch) || !erasable(w.look)) continue;
    const int count = ++blanks_by_bg[w.look.bg];
    if (count <= most) continue;
    most = count;
    commonest = erased_look(w.look);
  }
  return commonest;
}

// The screen cleared: where the entry erases in the pen's colours and the window is the
// frame's, in the colours of the frame's commonest blank, else in the terminal's own.
std::string OutputWriter::cleared(Display& d, const Cells& wanted) const {
  Look fill;
  if (caps_.bce && exact_width_ && exact_height_) {
    fill = commonest_blank(wanted, 0, kRows * kCols).value_or(Look{});
  }
  std::string out = fill == Look{} ? caps_.sgr0 : renditions_.change(d.pen, fill);
  out += caps_.clear;
  d.cells.fill(Shown{' ', fill});
  d.pen = fill;
  d.at = Place{0, 0};
  d.wrap_row.reset();
  return out;
}

// Rows moved by a scroll within a region: the region set, the lines scrolled (one at
// a time from its bottom, up, or its top, down; by a count from anywhere in it), the
// region given back to the whole window.
std::string OutputWriter::by_region(const ScrollMove& m) const {
  const int n = std::abs(m.by);
  const std::string& one = m.by > 0 ? caps_.ind : caps_.ri;
  const std::string& many = m.by > 0 ? caps_.indn : caps_.rin;
  std::string lines;
  keep_shorter(lines, expanded(caps_.cup, m.by > 0 ? m.bottom : m.top, 0) + repeated(one, n),
               !one.empty());
  keep_shorter(lines, expanded(many, n), !many.empty());
  if (caps_.csr.empty() || region_reset_.empty() || lines.empty()) return {};
  return expanded(caps_.csr, m.top, m.bottom) + lines + region_reset_;
}

// Rows moved by deleting lines at one end of the block and inserting as many at the
// other, so that the rows below it stay where they are.
std::string OutputWriter::by_lines(const Display& d, const ScrollMove& m) const {
  const int n = std::abs(m.by);
  auto lines = [&](const std::string& many, const std::string& one) {
    std::string out;
    keep_shorter(out, expanded(many, n), !many.empty());
    keep_shorter(out, repeated(one, n), !one.empty() && n <= 4);
    return out;
  };
  const std::string del = lines(caps_.dl, caps_.dl1);
  const std::string ins = lines(caps_.il, caps_.il1);
  if (del.empty() || ins.empty()) return {};
  // Below the last row of a window that is the frame's there is nothing to keep.
  const bool keep_below = !(m.bottom == kRows - 1 && exact_height_);
  const int gap = m.bottom - n + 1;  // where the lines the block lost come back
  Display from = d;
  from.wrap_row.reset();
  if (m.by > 0) {
    std::string out = move(from, Place{m.top, 0}) + del;
    if (keep_below) out += expanded(caps_.cup, gap, 0) + ins;
    return out;
  }
  std::string out;
  if (keep_below) {
    out = move(from, Place{gap, 0}) + del;
    from.at.reset();
  }
  return out + move(from, Place{m.top, 0}) + ins;
}

// The block of rows moved as `m` says, by a region or by lines; the rows exposed take
// the pen's background where the entry erases in it, else are not known. The pen may
// first take the colour of the blank that ends the first exposed row, or of the
// commonest blank they want. Empty when the entry cannot move rows that way.
std::string OutputWriter::scrolled(Display& d, const ScrollMove& m, ScrollWay way,
                                   const Cells& wanted) const {
  std::string out = way.by_region ? by_region(m) : by_lines(d, m);
  if (out.empty()) return {};
  const int n = std::abs(m.by);
  const int first_exposed = m.by > 0 ? m.bottom - n + 1 : m.top;
  if (way.pen != ExposedPen::kAsItIs && caps_.bce) {
    const int first = way.pen == ExposedPen::kOfTheRowsEnd ? (first_exposed + 1) * kCols - 1
                                                           : first_exposed * kCols;
    const std::optional<Look> fill = commonest_blank(
        wanted, first,
        way.pen == ExposedPen::kOfTheRowsEnd ? first + 1 : (first_exposed + n) * kCols);
    if (!fill || (d.pen && erasable(*d.pen) && d.pen->bg == fill->bg)) return {};
    Look pen = *fill;
    const Look kept = with_pen_ink(d, pen);
    if (renditions_.change(d.pen, kept).size() < renditions_.change(d.pen, pen).size()) pen = kept;
    out.insert(0, renditions_.change(d.pen, pen));
    d.pen = pen;
  }
  const auto row_at = [&](int row) { return d.cells.begin() + row * kCols; };
  if (m.by > 0) {
    std::copy(row_at(m.top + n), row_at(m.bottom + 1), row_at(m.top));
  } else {
    std::copy_backward(row_at(m.top), row_at(m.bottom + 1 - n), row_at(m.bottom + 1));
  }
  const Shown exposed = caps_.bce && d.pen && erasable(*d.pen) ? Shown{' ', erased_look(*d.pen)}
                                                               : Shown{};
  std::fill(row_at(first_exposed), row_at(first_exposed + n), exposed);
  // Setting the ANSI region, as giving it back does, homes the cursor.
  d.at = way.by_region ? std::optional<Place>(Place{0, 0}) : std::nullopt;
  d.wrap_row.reset();
  return out;
}

// The cell the cursor is shown in, kept on the screen.
OutputWriter::Place OutputWriter::place_of(const CursorState& cursor) {
  return Place{std::clamp(cursor.row, 1, kRows) - 1, std::clamp(cursor.col, 1, kCols) - 1};
}

void OutputWriter::place_cursor(std::string& out, Display& d, const CursorState& cursor) {
  const bool block = cursor.first_line <= 3;
  int visibility = cursor.visible ? 1 : 0;
  // Without a shape capability a block is the entry's "very visible" cursor.
  if (cursor.visible && block && caps_.ss.empty() && !caps_.cvvis.empty()) visibility = 2;
  if (visibility != visibility_) {
    if (visibility == 0) {
      out += caps_.civis;
    } else {
      // Some entries (tmux, screen) make "very visible" a mere shape change that does
      // not show a hidden cursor: show it first, unless it shows the cursor itself.
      const bool shows_itself = caps_.cvvis.find(kShowCursor) != std::string::npos;
      if (visibility == 1 || (visibility_ != 1 && !shows_itself)) out += caps_.cnorm;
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
  const Place want = place_of(cursor);
  out += move(d, want);
  d.at = want;
  d.wrap_row.reset();
}

// The cheapest of: the cells that differ; the screen cleared and drawn anew; and a few
// blocks of rows scrolled into place first. The first frame is always a cleared screen.
std::string OutputWriter::frame(const ScreenCells& cells, const CursorState& cursor,
                                int blink_mode) {
  Cells wanted;
  for (int i = 0; i < kRows * kCols; ++i) {
    wanted[i] = Shown{cells[i].ch, renditions_.look_of(cells[i].attr, blink_mode)};
  }
  const std::optional<Place> at = cursor.visible ? std::optional<Place>(place_of(cursor))
                                                 : std::nullopt;
  // Each way of beginning is painted in the few plain orders; only the cheapest few are
  // then painted in every order, as painting them all every way costs too much time.
  struct Way {
    Display begun;
    std::string beginning;
    std::size_t cost;
  };
  std::vector<Way> cheapest;
  Display best = shown_;
  std::string out;
  const auto keep_cheaper = [&](Display begun, std::string beginning, bool must) {
    Display d = begun;
    std::string bytes = beginning + painted(d, wanted, at, false);
    const std::size_t c = cost(d, bytes, at);
    if (must) cheapest.clear();
    if (must || c < cost(best, out, at)) {
      best = std::move(d);
      out = std::move(bytes);
    }
    const auto place = std::find_if(cheapest.begin(), cheapest.end(),
                                    [&](const Way& w) { return c < w.cost; });
    if (place - cheapest.begin() >= static_cast<std::ptrdiff_t>(kWaysPaintedInEveryOrder)) return;
    cheapest.insert(place, Way{std::move(begun), std::move(beginning), c});
    if (cheapest.size() > kWaysPaintedInEveryOrder) cheapest.pop_back();
  };
  if (cleared_) keep_cheaper(shown_, std::string(), true);
  if (!cleared_ || out.size() > kClearWorthTrying) {
    Display d = shown_;
    std::string bytes = cleared(d, wanted);
    keep_cheaper(std::move(d), std::move(bytes), !cleared_);
  }
  if (cleared_ && exact_width_ && exact_height_ && !out.empty()) {
    const RowHashes shown_rows = row_hashes(shown_.cells);
    const RowHashes wanted_rows = row_hashes(wanted);
    for (const ScrollMove& m : scroll_candidates(shown_rows, wanted_rows, kScrollsTried)) {
      for (ScrollWay way : kScrollWays) {
        Display d = shown_;
        std::string bytes = scrolled(d, m, way, wanted);
        if (!bytes.empty()) keep_cheaper(std::move(d), std::move(bytes), false);
      }
    }
  }
  for (Way& way : cheapest) {
    // Every order saves a few bytes in a hundred: a way much dearer in the plain ones is
    // not painted in them all, and in a large frame only the cheapest is.
    const std::size_t least = cheapest.front().cost;
    const bool large = least > kClearWorthTrying;
    if (out.empty() || way.cost > least + least / 8 || (large && &way != &cheapest.front())) {
      break;
    }
    std::string bytes = way.beginning + painted(way.begun, wanted, at, true);
    if (cost(way.begun, bytes, at) >= cost(best, out, at)) continue;
    best = std::move(way.begun);
    out = std::move(bytes);
  }
  shown_ = std::move(best);
  cleared_ = true;
  place_cursor(out, shown_, cursor);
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
