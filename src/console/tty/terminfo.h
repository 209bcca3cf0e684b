#pragma once
// What the terminal database says about the terminal in TERM: the strings and flags the
// writer, the modes and the key decoder work from. Read once at start through the
// database's low-level calls; nothing here draws or reads keys.

#include <optional>
#include <string>
#include <string_view>

namespace console::tty {

// Capabilities by their terminfo names; an empty string is one the entry lacks.
struct Capabilities {
  // Cursor movement (parameterised ones are terminfo format strings).
  std::string cup, hpa, vpa, cuf, cub, cud, cuu, cuf1, cub1, cud1, cuu1, cr, home;
  std::string clear;
  std::string ht;     // to the next tab stop
  int tabs_every = 0;  // it: tab stops are every so many columns at start; 0 not known
  // Scrolling: the region, moving its lines, and inserting or deleting lines.
  std::string csr, ind, ri, indn, rin, il, dl, il1, dl1;
  // Erasing: characters, to the end and the start of the line, to the end of the screen.
  std::string ech, el, el1, ed;
  // Renditions.
  std::string sgr0, bold, blink, rev, smul, setaf, setab;
  int colours = 0;
  // The cursor: visibility and the shape capability (Ss with 1..6, Se back).
  std::string civis, cnorm, cvvis, ss, se;
  // Modes entered at start and left at the end.
  std::string smcup, rmcup, smkx, rmkx, smam, rmam;
  std::string sc, rc;  // the cursor's place saved and restored
  std::string kmous;                // the mouse report's start, when there is a mouse
  std::string paste_on, paste_off;  // bracketed paste (BE, BD)
  std::string bel;
  bool sync = false;             // the entry declares synchronised output (Sync)
  bool auto_margins = false;     // am: the last column wraps
  bool eat_newline = false;      // xenl: ...only on the next character
  bool bce = false;              // erased cells take the pen's background colour
  bool linux_console = false;    // shows blink as a bright background
  bool keypad_enter_lf = false;  // the keypad's Enter sends LF
};

// Whether the terminal knows xterm's private modes: its entry reports the mouse as
// xterm does, and it is not the Linux console.
bool knows_xterm_modes(const Capabilities& c);

// The bytes that give the scroll region back to the whole window, whatever its height;
// empty when the entry's region is not the ANSI one (it could then be reset only to a
// height known in advance).
std::string region_reset(const Capabilities& c);

// Whether the keypad's Enter sends LF: the entry's kent says so, or, where it has no
// kent, TERM is of the VT220 family (vt2xx to vt5xx), whose numeric keypad Enter the
// program would otherwise read as Ctrl-Enter.
bool keypad_enter_sends_lf(std::string_view term, std::string_view kent);

// Reads the entry of TERM for the terminal on fd. None, with the reason in `error`,
// when TERM is unset or unknown, or when the entry cannot address the cursor (a
// full-screen program cannot draw there).
std::optional<Capabilities> load_capabilities(int fd, std::string& error);

// One string capability of the loaded entry by name ("kcuu1", "kUP5"); none when the
// entry lacks it. Only after load_capabilities succeeded.
std::optional<std::string> string_capability(std::string_view name);

// The capability with its parameters filled in (terminfo's % language).
std::string expand(const std::string& format, int p1, int p2 = 0);

}  // namespace console::tty
