// Entering and leaving the terminal's modes, from normal code and from signal handlers.

#include "console/tty/terminal_modes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace console::tty {
namespace {

// Everything the signal paths need, kept where a handler can reach it.
volatile std::sig_atomic_t g_entered = 0;
bool g_exists = false;
int g_in_fd = -1;
int g_out_fd = -1;
termios g_saved{};
termios g_raw{};
char g_enter[512];
std::size_t g_enter_len = 0;
char g_leave[512];
std::size_t g_leave_len = 0;

// Short writes go round again with what is left, and a write broken off by a signal is repeated.
// On any other failure the rest is dropped, because the callers include signal paths that have
// nobody to report to.
void write_all(int fd, const char* bytes, std::size_t len) noexcept {
  while (len > 0) {
    ssize_t n = ::write(fd, bytes, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<std::size_t>(n);
  }
}

// Copies the text into a plain array, so that a signal handler never touches a std::string. What
// goes beyond 512 bytes, the size of both arrays, is cut off.
void keep(char* into, std::size_t& len, const std::string& bytes) {
  len = std::min(bytes.size(), std::size_t{512});
  std::memcpy(into, bytes.data(), len);
}

// Keys, Ctrl-C, Ctrl-S and Ctrl-Q reach the program as bytes; output passes unchanged.
termios raw_modes(const termios& saved) {
  termios t = saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CSIZE is a mask over the character-size bits, so it has to be cleared before CS8 is put in.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  // With ICANON off, read() now waits for at least one byte and has no timer. A read of 0 bytes
  // therefore means that the terminal is gone, not that no key was pressed.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// Alt held with a letter is sent as ESC and the letter, not as an 8-bit character that
// reads as a character of its own (metaSendsEscape).
constexpr const char* kMetaSendsEscapeOn = "\x1b[?1036h";
constexpr const char* kMetaSendsEscapeOff = "\x1b[?1036l";

// The shape the user configured for the cursor (DECSCUSR 0); the entry's Se gives a
// steady block instead.
constexpr const char* kUsersCursorShape = "\x1b[0 q";

// The entry's shape capability is DECSCUSR (CSI n SP q).
bool shapes_by_decscusr(const Capabilities& c) {
  return !c.ss.empty() && expand(c.ss, 2) == "\x1b[2 q";
}

// xterm-style private modes (mouse, paste, synchronised output) are known where the
// entry reports the mouse as xterm does; Alt as ESC is asked of xterm-like terminals
// only (knows_xterm_modes).
std::string enter_bytes(const Capabilities& c, bool mouse) {
  std::string out = c.smcup + c.smkx;
  if (knows_xterm_modes(c)) out += kMetaSendsEscapeOn;
  if (mouse) out += "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
  if (!c.paste_on.empty()) {
    out += c.paste_on;
  } else if (!c.kmous.empty()) {
    out += "\x1b[?2004h";
  }
  return out;
}

// A frame cut short (a signal while it was written) may leave a scroll region set.
// Resetting it homes the cursor: leaving the alternate screen puts the cursor back
// anyway (and saving it here would overwrite the place that screen saved); without
// one, its place is saved around the reset.
std::string whole_region(const Capabilities& c) {
  const std::string reset = region_reset(c);
  if (reset.empty() || !c.rmcup.empty() || c.sc.empty() || c.rc.empty()) return reset;
  return c.sc + reset + c.rc;
}

std::string leave_bytes(const Capabilities& c, bool mouse) {
  std::string out = whole_region(c);
  if (c.sync || !c.kmous.empty()) out += "\x1b[?2026l";
  if (mouse) out += "\x1b[?1006l\x1b[?1003l\x1b[?1000l";
  if (knows_xterm_modes(c)) out += kMetaSendsEscapeOff;
  if (!c.paste_off.empty()) {
    out += c.paste_off;
  } else if (!c.kmous.empty()) {
    out += "\x1b[?2004l";
  }
  const std::string shape_back = shapes_by_decscusr(c) ? kUsersCursorShape : c.se;
  return out + c.sgr0 + shape_back + c.cnorm + c.rmkx + c.rmcup;
}

}  // namespace

TerminalModes::TerminalModes(int in_fd, int out_fd, const Capabilities& caps, bool mouse) {
  // The state is global, so only one object may exist at a time. g_exists is set only after both
  // tty calls succeeded, which lets a later attempt start afresh when this one throws.
  if (g_exists) throw std::runtime_error("the terminal is in use already");
  if (tcgetattr(in_fd, &g_saved) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal modes: ") +
                             std::strerror(errno));
  }
  g_raw = raw_modes(g_saved);
  if (tcsetattr(in_fd, TCSADRAIN, &g_raw) != 0) {
    throw std::runtime_error(std::string("cannot set the terminal modes: ") + std::strerror(errno));
  }
  g_in_fd = in_fd;
  g_out_fd = out_fd;
  keep(g_enter, g_enter_len, enter_bytes(caps, mouse));
  keep(g_leave, g_leave_len, leave_bytes(caps, mouse));
  g_exists = true;
  write_all(g_out_fd, g_enter, g_enter_len);
  g_entered = 1;
}

TerminalModes::~TerminalModes() {
  leave();
  g_exists = false;
}

void TerminalModes::leave() noexcept { restore_terminal_now(); }

void TerminalModes::enter() noexcept { reenter_terminal_now(); }

void restore_terminal_now() noexcept {
  if (!g_entered) return;
  g_entered = 0;
  // Entering is undone in reverse: the bytes go out while the tty is still raw, and TCSADRAIN
  // waits until they are sent before the saved modes return.
  write_all(g_out_fd, g_leave, g_leave_len);
  tcsetattr(g_in_fd, TCSADRAIN, &g_saved);
}

void reenter_terminal_now() noexcept {
  // Without an object g_raw and g_enter may hold nothing usable, hence the test of g_exists as
  // well.
  if (g_entered || !g_exists) return;
  tcsetattr(g_in_fd, TCSADRAIN, &g_raw);
  write_all(g_out_fd, g_enter, g_enter_len);
  g_entered = 1;
}

}  // namespace console::tty
