// Attribute bytes as terminal pens, and pen changes naming only what differs.

#include "console/tty/rendition.h"

#include <string_view>
#include <vector>

namespace console::tty {
namespace {

// PC colour number to ANSI colour number: red and blue trade places.
constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

bool ansi_sgr0(const std::string& s) {
  return s == "\x1b[m" || s == "\x1b[0m" || s == "\x1b(B\x1b[m" || s == "\x1b(B\x1b[0m" ||
         s == "\x1b[m\x0f" || s == "\x1b[0m\x0f" || s == "\x1b[m\x1b(B";
}

bool is_or_lacks(const std::string& cap, std::string_view ansi) {
  return cap.empty() || cap == ansi;
}

bool ansi_entry(const Capabilities& c, ColourDepth depth) {
  if (!ansi_sgr0(c.sgr0)) return false;
  if (!is_or_lacks(c.bold, "\x1b[1m") || !is_or_lacks(c.blink, "\x1b[5m") ||
      !is_or_lacks(c.rev, "\x1b[7m") || !is_or_lacks(c.smul, "\x1b[4m")) {
    return false;
  }
  if (depth == ColourDepth::kNone) return true;
  if (expand(c.setaf, 1) != "\x1b[31m" || expand(c.setab, 1) != "\x1b[41m") return false;
  return depth != ColourDepth::kFull ||
         (expand(c.setaf, 9) == "\x1b[91m" && expand(c.setab, 9) == "\x1b[101m");
}

void add(std::vector<int>& params, bool want, int on, int off) {
  params.push_back(want ? on : off);
}

int fg_param(int ansi) { return ansi < 0 ? 39 : ansi < 8 ? 30 + ansi : 90 + ansi - 8; }
int bg_param(int ansi) { return ansi < 0 ? 49 : ansi < 8 ? 40 + ansi : 100 + ansi - 8; }

std::string sgr(const std::vector<int>& params) {
  std::string out = "\x1b[";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ';';
    out += std::to_string(params[i]);
  }
  return out + "m";
}

// The parameters that set every part of the look over a reset pen.
std::vector<int> from_reset(const Look& to) {
  std::vector<int> p{0};
  if (to.bold) p.push_back(1);
  if (to.underline) p.push_back(4);
  if (to.blink) p.push_back(5);
  if (to.reverse) p.push_back(7);
  if (to.fg >= 0) p.push_back(fg_param(to.fg));
  if (to.bg >= 0) p.push_back(bg_param(to.bg));
  return p;
}

}  // namespace

Renditions::Renditions(const Capabilities& caps) : caps_(caps), linux_console_(caps.linux_console) {
  if (caps.colours >= 16) {
    depth_ = ColourDepth::kFull;
  } else if (caps.colours >= 8) {
    depth_ = ColourDepth::kEight;
  }
  ansi_ = ansi_entry(caps, depth_);
}

Look Renditions::look_of(std::uint8_t attr, int blink_mode) const {
  int fg = attr & 15;
  int bg = attr >> 4;
  Look look;
  if (blink_mode != 0) {
    look.blink = (bg & 8) != 0;
    bg &= 7;
  }
  switch (depth_) {
    case ColourDepth::kFull:
      look.fg = kAnsi[fg];
      look.bg = kAnsi[bg];
      break;
    case ColourDepth::kEight:
      look.fg = kAnsi[fg & 7];
      look.bg = kAnsi[bg & 7];
      look.bold = (fg & 8) != 0;
      // The Linux console shows blink as a bright background; elsewhere a bright
      // background is underlined, so that it still differs from its base colour (the
      // tag browser's tagged lines).
      if (bg & 8) (linux_console_ ? look.blink : look.underline) = true;
      break;
    case ColourDepth::kNone:
      look.bold = (fg & 8) != 0;
      look.reverse = bg != 0;
      look.underline = (bg & 8) != 0;
      break;
  }
  return look;
}

std::string Renditions::change(const std::optional<Look>& from, const Look& to) const {
  if (from && *from == to) return {};
  return ansi_ ? ansi_change(from, to) : entry_change(from, to);
}

std::string Renditions::ansi_change(const std::optional<Look>& from, const Look& to) const {
  std::vector<int> reset = from_reset(to);
  if (!from) return reset.size() == 1 ? "\x1b[m" : sgr(reset);
  std::vector<int> diff;
  if (from->bold != to.bold) add(diff, to.bold, 1, 22);
  if (from->underline != to.underline) add(diff, to.underline, 4, 24);
  if (from->blink != to.blink) add(diff, to.blink, 5, 25);
  if (from->reverse != to.reverse) add(diff, to.reverse, 7, 27);
  if (from->fg != to.fg) diff.push_back(fg_param(to.fg));
  if (from->bg != to.bg) diff.push_back(bg_param(to.bg));
  std::string by_diff = sgr(diff);
  std::string by_reset = reset.size() == 1 ? "\x1b[m" : sgr(reset);
  return by_reset.size() < by_diff.size() ? by_reset : by_diff;
}

// Entries whose renditions are not the ANSI ones: their own strings, and a reset
// where an attribute must go off (they have no way to switch one off alone).
std::string Renditions::entry_change(const std::optional<Look>& from, const Look& to) const {
  Look base;
  std::string out;
  if (from && !(from->bold && !to.bold) && !(from->blink && !to.blink) &&
      !(from->underline && !to.underline) && !(from->reverse && !to.reverse)) {
    base = *from;
  } else {
    out = caps_.sgr0;
  }
  if (to.bold && !base.bold) out += caps_.bold;
  if (to.underline && !base.underline) out += caps_.smul;
  if (to.blink && !base.blink) out += caps_.blink;
  if (to.reverse && !base.reverse) out += caps_.rev;
  if (to.fg >= 0 && to.fg != base.fg) out += expand(caps_.setaf, to.fg);
  if (to.bg >= 0 && to.bg != base.bg) out += expand(caps_.setab, to.bg);
  return out;
}

}  // namespace console::tty
