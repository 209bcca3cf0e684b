// Erased cells in the default colours where the entry lacks background-colour erase.
#include "erase_colours.h"

#include <curses.h>
#include <term.h>

#include <cctype>
#include <utility>

namespace e2e {
namespace {

constexpr std::size_t kIncomplete = std::string_view::npos;

// The length of the control at `i` if it may blank cells: an erase, a scroll, a line or
// character inserted or deleted, a line feed (at the bottom of a region); 0 for
// anything else; kIncomplete when the bytes end before the control does.
std::size_t blanking_at(std::string_view bytes, std::size_t i) {
  if (bytes[i] == '\n') return 1;
  if (bytes[i] != '\x1b') return 0;
  if (i + 1 >= bytes.size()) return kIncomplete;
  if (bytes[i + 1] == 'M' || bytes[i + 1] == 'D' || bytes[i + 1] == 'E') return 2;
  if (bytes[i + 1] != '[') return 0;
  std::size_t end = i + 2;
  while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) != 0 ||
                                bytes[end] == ';' || bytes[end] == '?')) {
    ++end;
  }
  if (end == bytes.size()) return kIncomplete;
  return std::string_view("JKLMPSTX@").find(bytes[end]) != std::string_view::npos ? end + 1 - i : 0;
}

void write(VTerm* vt, std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt, bytes.data(), bytes.size());
}

// The control with the pen's background taken away around it.
void blank_in_default_colours(VTerm* vt, std::string_view control) {
  VTermValue bg{};
  vterm_state_get_penattr(vterm_obtain_state(vt), VTERM_ATTR_BACKGROUND, &bg);
  if (VTERM_COLOR_IS_DEFAULT_BG(&bg.color) || !VTERM_COLOR_IS_INDEXED(&bg.color)) {
    write(vt, control);
    return;
  }
  write(vt, "\x1b[49m");
  write(vt, control);
  write(vt, "\x1b[48;5;" + std::to_string(bg.color.indexed.idx) + "m");
}

}  // namespace

bool entry_has_bce(const std::string& term) {
  TERMINAL* const before = cur_term;
  int error = 0;
  if (setupterm(term.c_str(), -1, &error) != OK) {
    set_curterm(before);
    return true;
  }
  const bool bce = tigetflag(const_cast<char*>("bce")) > 0;
  del_curterm(set_curterm(before));
  return bce;
}

void EraseColours::feed(VTerm* vt, std::string_view chunk) {
  if (bce_) {
    write(vt, chunk);
    return;
  }
  const std::string bytes = std::exchange(held_, std::string()) + std::string(chunk);
  const std::string_view all(bytes);
  std::size_t from = 0;
  for (std::size_t i = 0; i < all.size();) {
    const std::size_t length = blanking_at(all, i);
    if (length == kIncomplete) {
      held_ = all.substr(i);
      write(vt, all.substr(from, i - from));
      return;
    }
    if (length == 0) {
      ++i;
      continue;
    }
    write(vt, all.substr(from, i - from));
    blank_in_default_colours(vt, all.substr(i, length));
    i += length;
    from = i;
  }
  write(vt, all.substr(from));
}

}  // namespace e2e
