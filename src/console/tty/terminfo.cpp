// The terminal database's low-level calls: setupterm and the capability look-ups.

#include "console/tty/terminfo.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace console::tty {
namespace {

// tigetstr returns null for a capability the entry lacks and (char*)-1 for a name that is no
// string capability; reading through either would crash, so both count as lacking.
bool present(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1); }

// Padding ("$<2>", delays for old terminals) is no output of its own: it goes.
std::string without_padding(std::string s) {
  // After an erase, `at` already points to the text behind the marker, so the search goes on from
  // there and adjacent markers all go: "A$<5>$<2>B" ends as "AB".
  for (auto at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
    const auto end = s.find('>', at);
    // A "$<" that is never closed is no padding marker; it stays, with all that follows.
    if (end == std::string::npos) break;
    s.erase(at, end + 1 - at);
  }
  return s;
}

// The result is a copy, because tigetstr's pointer belongs to the loaded entry and dies with it at
// the next load.
std::string string_of(const char* name) {
  const char* s = tigetstr(name);
  return present(s) ? without_padding(s) : std::string();
}

// tigetflag gives 0 for an absent flag but -1 for a name that is no flag, so a plain test for
// non-zero would take the error as true.
bool flag_of(const char* name) { return tigetflag(name) > 0; }

}  // namespace

std::optional<Capabilities> load_capabilities(int fd, std::string& error) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set: the terminal type is unknown";
    return std::nullopt;
  }
  int status = 0;
  // A second look-up (tests of several entries) replaces the first.
  if (cur_term != nullptr) del_curterm(cur_term);
  // With a status pointer, setupterm returns an error; given null, it would print a message and
  // exit the program.
  if (setupterm(term, fd, &status) != OK) {
    error = std::string("unknown terminal type (TERM=") + term + ")";
    return std::nullopt;
  }
  Capabilities c;
  c.cup = string_of("cup");
  if (c.cup.empty()) {
    error = std::string("the terminal type TERM=") + term +
            " cannot place the cursor; a full-screen terminal is needed";
    return std::nullopt;
  }
  c.hpa = string_of("hpa");
  c.vpa = string_of("vpa");
  c.cuf = string_of("cuf");
  c.cub = string_of("cub");
  c.cud = string_of("cud");
  c.cuu = string_of("cuu");
  c.cuf1 = string_of("cuf1");
  c.cub1 = string_of("cub1");
  c.cud1 = string_of("cud1");
  c.cuu1 = string_of("cuu1");
  c.cr = string_of("cr");
  c.home = string_of("home");
  c.clear = string_of("clear");
  c.ht = string_of("ht");
  // tigetnum answers a missing number with a negative value, which becomes 0, "not known".
  c.tabs_every = std::max(tigetnum("it"), 0);
  c.csr = string_of("csr");
  c.ind = string_of("ind");
  c.ri = string_of("ri");
  c.indn = string_of("indn");
  c.rin = string_of("rin");
  c.il = string_of("il");
  c.dl = string_of("dl");
  c.il1 = string_of("il1");
  c.dl1 = string_of("dl1");
  c.ech = string_of("ech");
  c.el = string_of("el");
  c.el1 = string_of("el1");
  c.ed = string_of("ed");
  c.sgr0 = string_of("sgr0");
  c.bold = string_of("bold");
  c.blink = string_of("blink");
  c.rev = string_of("rev");
  c.smul = string_of("smul");
  c.setaf = string_of("setaf");
  c.setab = string_of("setab");
  // Colours count only when both foreground and background can be set.
  c.colours = c.setaf.empty() || c.setab.empty() ? 0 : tigetnum("colors");
  if (c.colours < 0) c.colours = 0;
  c.civis = string_of("civis");
  c.cnorm = string_of("cnorm");
  c.cvvis = string_of("cvvis");
  c.ss = string_of("Ss");
  c.se = string_of("Se");
  c.smcup = string_of("smcup");
  c.rmcup = string_of("rmcup");
  c.smkx = string_of("smkx");
  c.rmkx = string_of("rmkx");
  c.smam = string_of("smam");
  c.rmam = string_of("rmam");
  c.sc = string_of("sc");
  c.rc = string_of("rc");
  c.kmous = string_of("kmous");
  c.paste_on = string_of("BE");
  c.paste_off = string_of("BD");
  c.bel = string_of("bel");
  // Only the presence of Sync is kept, not its string.
  c.sync = present(tigetstr("Sync"));
  c.auto_margins = flag_of("am");
  c.eat_newline = flag_of("xenl");
  c.bce = flag_of("bce");
  c.linux_console = std::strncmp(term, "linux", 5) == 0;
  c.keypad_enter_lf = keypad_enter_sends_lf(term, string_of("kent"));
  return c;
}

bool knows_xterm_modes(const Capabilities& c) { return !c.kmous.empty() && !c.linux_console; }

// The parameters count from 0 and an ANSI entry's %i adds one to each, so 0 and 24 must give
// "1;25". Comparing the expansion, not the format, accepts any spelling that yields the same
// bytes.
std::string region_reset(const Capabilities& c) {
  // DECSTBM without parameters is the whole window.
  return expand(c.csr, 0, 24) == "\x1b[1;25r" ? "\x1b[r" : std::string();
}

bool keypad_enter_sends_lf(std::string_view term, std::string_view kent) {
  // A kent in the entry decides alone, whatever TERM is called.
  if (!kent.empty()) return kent == "\n";
  // The length test comes first because term[2] to term[4] are read after it. "vt220" and
  // "vt220-w" pass, "vt100" fails on its '1', and "vt52" is too short.
  return term.size() >= 5 && term.starts_with("vt") && term[2] >= '2' && term[2] <= '5' &&
         std::isdigit(static_cast<unsigned char>(term[3])) != 0 &&
         std::isdigit(static_cast<unsigned char>(term[4])) != 0;
}

std::optional<std::string> string_capability(std::string_view name) {
  // A string_view need not end in a null byte, which tigetstr needs, hence the copy.
  const std::string s = string_of(std::string(name).c_str());
  if (s.empty()) return std::nullopt;
  return s;
}

std::string expand(const std::string& format, int p1, int p2) {
  if (format.empty()) return {};
  // tiparm's result lies in a buffer that its next call reuses, so it is copied at once.
  const char* s = tiparm(format.c_str(), p1, p2);
  return s != nullptr ? std::string(s) : std::string();
}

}  // namespace console::tty
