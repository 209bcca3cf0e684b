// Frames with their colour changes sent only where a character needs them.

#include "console/frame_filter.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace console {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kCutShort = std::string_view::npos;

// Where the escape sequence starting at `at` ends (one past it), or kCutShort.
std::size_t sequence_end(std::string_view s, std::size_t at) {
  std::size_t i = at + 1;
  if (i >= s.size()) return kCutShort;
  const char kind = s[i++];
  if (kind == '[') {
    while (i < s.size() && (s[i] < 0x40 || s[i] > 0x7E)) ++i;
    return i < s.size() ? i + 1 : kCutShort;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
    // A string, ended by BEL or ESC backslash.
    for (; i < s.size(); ++i) {
      if (s[i] == '\a') return i + 1;
      if (s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\') return i + 2;
    }
    return kCutShort;
  }
  if (kind >= 0x20 && kind <= 0x2F) {
    // Intermediates (a character set designation, say), then the final byte.
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    return i < s.size() ? i + 1 : kCutShort;
  }
  return i;
}

// Cursor motions paint nothing, so the look waiting to be sent may wait on.
bool is_motion(char final) { return std::strchr("ABCDEFGHdfea`", final) != nullptr; }

// The parameters of a change of look; false when one is not a number.
bool numbers(std::string_view params, std::vector<int>& out) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(params.find(';', start), params.size());
    int n = 0;
    const char* first = params.data() + start;
    const char* last = params.data() + end;
    if (first != last) {
      auto [ptr, ec] = std::from_chars(first, last, n);
      if (ec != std::errc{} || ptr != last) return false;
    }
    out.push_back(n);
    if (end == params.size()) return true;
    start = end + 1;
  }
}

// The look after the changes; false when one is not of the kinds sent back.
bool apply(const std::vector<int>& p, Rendition& r) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    if (n == 0) {
      r = Rendition{};
    } else if (n >= 1 && n <= 8 && n != 6) {
      r.flags |= 1u << n;
    } else if (n == 22) {
      r.flags &= ~((1u << 1) | (1u << 2));
    } else if (n == 23 || n == 24 || n == 25 || n == 27 || n == 28) {
      r.flags &= ~(1u << (n - 20));
    } else if ((n >= 30 && n <= 37) || (n >= 40 && n <= 47)) {
      (n < 40 ? r.fg : r.bg) = n % 10;
    } else if (n == 39 || n == 49) {
      (n == 39 ? r.fg : r.bg) = -1;
    } else if ((n >= 90 && n <= 97) || (n >= 100 && n <= 107)) {
      (n < 100 ? r.fg : r.bg) = n % 10 + 8;
    } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5 && p[i + 2] <= 255) {
      (n == 38 ? r.fg : r.bg) = p[i + 2];
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

void add(std::string& params, int n) {
  if (!params.empty()) params += ';';
  params += std::to_string(n);
}

// A colour in its shortest form; base 30 for the foreground, 40 for the background.
void add_colour(std::string& params, int colour, int base) {
  if (colour < 0) {
    add(params, base + 9);
  } else if (colour < 8) {
    add(params, base + colour);
  } else if (colour < 16) {
    add(params, base + 60 + colour - 8);
  } else {
    add(params, base + 8);
    params += ";5;" + std::to_string(colour);
  }
}

}  // namespace

void FrameFilter::forget() {
  sgr_known_ = false;
  lines_known_ = false;
}

// Sends the look the library asked for, where it differs from the terminal's.
void FrameFilter::settle(std::string& out) {
  if (!lines_known_ || shown_lines_ != want_lines_) {
    out += want_lines_ ? "\x1b(0" : "\x1b(B";
    shown_lines_ = want_lines_;
    lines_known_ = true;
  }
  if (verbatim_ || (sgr_known_ && shown_ == wanted_)) return;
  // Turning an attribute off, or a look not known, starts from a reset.
  const bool reset = !sgr_known_ || (shown_.flags & ~wanted_.flags) != 0;
  const Rendition from = reset ? Rendition{} : shown_;
  std::string params;
  if (reset) add(params, 0);
  for (int n = 1; n <= 8; ++n) {
    if ((wanted_.flags & ~from.flags) & (1u << n)) add(params, n);
  }
  if (wanted_.fg != from.fg) add_colour(params, wanted_.fg, 30);
  if (wanted_.bg != from.bg) add_colour(params, wanted_.bg, 40);
  if (!params.empty()) out += "\x1b[" + params + "m";
  shown_ = wanted_;
  sgr_known_ = true;
}

void FrameFilter::sgr(std::string_view seq, std::string_view params, std::string& out) {
  std::vector<int> p;
  Rendition r = wanted_;
  const bool understood = numbers(params, p) && apply(p, r);
  if (verbatim_) {
    out += seq;
    if (understood && p.front() == 0) {
      wanted_ = shown_ = r;
      sgr_known_ = true;
      verbatim_ = false;
    }
    return;
  }
  if (understood) {
    wanted_ = r;
    return;
  }
  settle(out);
  out += seq;
  verbatim_ = true;
  sgr_known_ = false;
}

void FrameFilter::escape(std::string_view seq, std::string& out) {
  const char kind = seq[1];
  if (kind == '[') {
    const char final = seq.back();
    const std::string_view params = seq.substr(2, seq.size() - 3);
    const bool is_private = !params.empty() && params.front() >= 0x3C && params.front() <= 0x3F;
    if (final == 'm' && !is_private) return sgr(seq, params, out);
    // Erasing, inserting and scrolling paint with the current background.
    if (!is_private && !is_motion(final)) settle(out);
    out += seq;
    return;
  }
  if (kind == '(' && seq.size() == 3 && (seq[2] == '0' || seq[2] == 'B')) {
    want_lines_ = seq[2] == '0';
    return;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X' || kind == '=' ||
      kind == '>') {
    out += seq;
    return;
  }
  settle(out);
  out += seq;
  // Restoring the cursor restores its look and character set; another set designation
  // is one this filter does not follow.
  if (kind == '8' || kind == '(' || kind == ')') forget();
}

std::string FrameFilter::filter(std::string_view frame) {
  std::string out;
  out.reserve(frame.size());
  std::size_t i = 0;
  while (i < frame.size()) {
    const char c = frame[i];
    if (c == kEsc) {
      const std::size_t end = sequence_end(frame, i);
      if (end == kCutShort) {
        out += frame.substr(i);
        forget();
        break;
      }
      escape(frame.substr(i, end - i), out);
      i = end;
      continue;
    }
    // Carriage return, backspace, tab and bell paint nothing.
    if (c != '\r' && c != '\b' && c != '\t' && c != '\a') settle(out);
    if (c == '\x0E' || c == '\x0F') lines_known_ = false;  // shifts between character sets
    out += c;
    ++i;
  }
  return out;
}

}  // namespace console
