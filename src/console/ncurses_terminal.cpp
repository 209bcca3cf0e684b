// The real terminal on ncursesw: one owner of every terminal mode the program changes.

#include "console/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

#include "console/cp437.h"
#include "console/frame_capture.h"
#include "console/frame_filter.h"
#include "console/ncurses_keys.h"

namespace console {
namespace {

// PC colour number to ANSI colour number: red and blue trade places.
constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

constexpr std::string_view kEnlarge = "please enlarge the window to 80x25";
constexpr std::string_view kMotionOn = "\x1b[?1003h";
constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

// Bytes on the self-pipe: what the signal handlers saw.
constexpr char kWokeResize = 'W';
constexpr char kWokeClose = 'C';

// What the signal and fatal-error paths need, kept where a handler can reach it.
volatile std::sig_atomic_t g_active = 0;
bool g_in_use = false;  // one terminal object at a time owns the modes
int g_wake_fd = -1;
termios g_saved_modes{};
char g_reset[512];
std::size_t g_reset_len = 0;
std::terminate_handler g_old_terminate = nullptr;

constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGWINCH};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Signal handlers only leave a byte on the self-pipe; the input loop does the work.
void on_signal(int signo) {
  int saved_errno = errno;
  char byte = signo == SIGWINCH ? kWokeResize : kWokeClose;
  if (g_wake_fd >= 0) {
    [[maybe_unused]] ssize_t n = ::write(g_wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

// A crash: put the terminal back, then die of the same signal.
void on_fatal_signal(int signo) {
  restore_terminal_now();
  std::signal(signo, SIG_DFL);
  std::raise(signo);
}

[[noreturn]] void on_terminate() {
  restore_terminal_now();
  if (g_old_terminate != nullptr) g_old_terminate();
  std::abort();
}

bool valid(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1); }

std::string capability(const char* name) {
  const char* s = tigetstr(name);
  return valid(s) ? std::string(s) : std::string();
}

// Picks a locale whose characters are UTF-8 where there is one; false when none is.
bool choose_locale() {
  std::setlocale(LC_ALL, "");
  // Numbers are read and written in the program's own fixed format, whatever the user's.
  std::setlocale(LC_NUMERIC, "C");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr &&
         std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

enum class ColourDepth { kNone, kEight, kFull };

// Whether the capability, with the number, is exactly those bytes.
bool capability_gives(const char* name, int n, std::string_view want) {
  const char* cap = tigetstr(name);
  if (!valid(cap)) return false;
  const char* got = tiparm(cap, n);
  return got != nullptr && want == got;
}

// Whether the entry changes colours and attributes with the plain ANSI sequences, the
// only ones the frame filter sends of its own.
bool ansi_renditions(ColourDepth colours) {
  if (colours == ColourDepth::kNone) return false;
  if (!capability_gives("setaf", 1, "\x1b[31m") || !capability_gives("setab", 1, "\x1b[41m")) {
    return false;
  }
  if (colours == ColourDepth::kFull &&
      (!capability_gives("setaf", 9, "\x1b[91m") || !capability_gives("setab", 9, "\x1b[101m"))) {
    return false;
  }
  const std::string reset = capability("sgr0");
  if (reset != "\x1b[m" && reset != "\x1b[0m" && reset != "\x1b(B\x1b[m" && reset != "\x1b(B\x1b[0m") {
    return false;
  }
  const struct {
    const char* name;
    std::string_view bytes;
  } kAttributes[] = {{"bold", "\x1b[1m"}, {"blink", "\x1b[5m"}, {"rev", "\x1b[7m"},
                     {"smul", "\x1b[4m"}, {"smacs", "\x1b(0"},  {"rmacs", "\x1b(B"}};
  for (const auto& a : kAttributes) {
    const std::string have = capability(a.name);
    if (!have.empty() && have != a.bytes) return false;
  }
  return true;
}

// Presses the library reports for a button: a press and release that arrive together
// come as a click, several as a double or triple click.
int presses(mmask_t state, int button) {
  if (state & (NCURSES_MOUSE_MASK(button, NCURSES_BUTTON_PRESSED) |
               NCURSES_MOUSE_MASK(button, NCURSES_BUTTON_CLICKED))) {
    return 1;
  }
  if (state & NCURSES_MOUSE_MASK(button, NCURSES_DOUBLE_CLICKED)) return 2;
  if (state & NCURSES_MOUSE_MASK(button, NCURSES_TRIPLE_CLICKED)) return 3;
  return 0;
}

}  // namespace

struct NcursesTerminal::Impl {
  bool owner = false;
  SCREEN* screen = nullptr;
  FILE* input = nullptr;  // the terminal opened once more, for reading keys
  std::optional<FrameCapture> capture;  // the library's output, frame by frame
  std::optional<FrameFilter> filter;    // where the terminal's looks are the ANSI ones
  int wake_read = -1;
  int wake_write = -1;
  struct sigaction old_handled[std::size(kHandledSignals)] = {};
  struct sigaction old_fatal[std::size(kFatalSignals)] = {};
  bool fatal_installed[std::size(kFatalSignals)] = {};
  bool handlers_installed = false;
  bool terminate_installed = false;

  bool utf8 = true;
  bool linux_console = false;
  ColourDepth colours = ColourDepth::kNone;
  bool mouse = false;
  bool motion_enabled = false;
  bool sync = false;
  std::optional<ncurses_keys::KeyDecoder> keys;
  // Codes of the terminal's answers about mode 2026: whether it knows the mode.
  std::map<int, bool> sync_answers;

  ScreenCells shown{};
  bool shown_valid = false;
  int shown_blink = -1;
  int cursor_visibility = -1;
  std::deque<InputEvent> pending;
  bool closed = false;

  Impl();
  ~Impl() { tear_down(); }
  void set_up();
  void tear_down() noexcept;
  void open_wake_pipe();
  void open_input();
  void install_handlers();
  void set_up_colours();
  void set_up_mouse();
  void resume();
  void remember_reset();
  void ask_for_sync();
  void put_cell(int row, int col, Cell cell, int blink_mode);
  void show_notice(int rows, int cols);
  void show_cursor(const CursorState& cursor);
  void refresh_synchronised();
  InputEvent resized();
  std::optional<InputEvent> translate(int result, wint_t ch);
  std::optional<InputEvent> mouse_event();
  std::optional<InputEvent> read_input();
  std::optional<InputEvent> woken();
};

namespace {
// The terminal that owns the modes, for taking them back after restore_terminal_now.
NcursesTerminal::Impl* g_owner = nullptr;
}  // namespace

NcursesTerminal::Impl::Impl() {
  // A half-made terminal is put back as carefully as a whole one.
  try {
    set_up();
  } catch (...) {
    tear_down();
    throw;
  }
}

void NcursesTerminal::Impl::set_up() {
  if (g_in_use) throw std::runtime_error("the terminal is in use already");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  if (tcgetattr(STDIN_FILENO, &g_saved_modes) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal modes: ") + std::strerror(errno));
  }
  g_in_use = true;
  owner = true;
  utf8 = choose_locale();
  open_wake_pipe();
  open_input();
  capture.emplace();
  screen = newterm(nullptr, capture->library_stream(), input);
  if (screen == nullptr) throw std::runtime_error("unknown terminal type (TERM)");
  const char* term = termname();
  linux_console = term != nullptr && std::strncmp(term, "linux", 5) == 0;
  // Ctrl-C, Ctrl-S, Ctrl-O, Ctrl-Q, Ctrl-V reach the program as keys; Enter stays CR.
  raw();
  nonl();
  noecho();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  set_up_colours();
  if (ansi_renditions(colours)) filter.emplace();
  keys.emplace();
  sync = valid(tigetstr("Sync"));
  if (!sync) ask_for_sync();
  remember_reset();
  g_active = 1;
  g_owner = this;
  install_handlers();
  werase(stdscr);
  wrefresh(stdscr);
  set_up_mouse();
}

void NcursesTerminal::Impl::tear_down() noexcept {
  if (!owner) return;
  g_active = 0;
  g_owner = nullptr;
  if (screen != nullptr) {
    if (motion_enabled) write_all(STDOUT_FILENO, "\x1b[?1003l");
    if (mouse) mousemask(0, nullptr);
    curs_set(1);
    endwin();
    delscreen(screen);
  }
  capture.reset();
  if (input != nullptr) std::fclose(input);
  input = nullptr;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
  if (terminate_installed) std::set_terminate(g_old_terminate);
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (fatal_installed[i]) sigaction(kFatalSignals[i], &old_fatal[i], nullptr);
  }
  if (handlers_installed) {
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
      sigaction(kHandledSignals[i], &old_handled[i], nullptr);
    }
  }
  g_wake_fd = -1;
  if (wake_read >= 0) close(wake_read);
  if (wake_write >= 0) close(wake_write);
  wake_read = wake_write = -1;
  g_in_use = false;
  owner = false;
}

// The library reads the rest of a mouse report byte by byte and waits for each: from
// a descriptor that never blocks, a report cut short ends at once instead of holding
// the program (and its SIGTERM) until the next key. It is a descriptor of its own, so
// standard input, which the shell shares, keeps its flags.
void NcursesTerminal::Impl::open_input() {
  int fd = -1;
  for (const char* name : {static_cast<const char*>(ttyname(STDIN_FILENO)), "/proc/self/fd/0"}) {
    if (name != nullptr && fd < 0) fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  // Where the terminal cannot be opened again, standard input serves as it is.
  if (fd < 0) fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  input = fd >= 0 ? fdopen(fd, "r") : nullptr;
  if (input == nullptr) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error(std::string("cannot open the terminal for input: ") + std::strerror(errno));
  }
}

void NcursesTerminal::Impl::open_wake_pipe() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make the wake-up pipe: ") + std::strerror(errno));
  }
  wake_read = fds[0];
  wake_write = fds[1];
  g_wake_fd = wake_write;
}

// Hang-up, terminate and resize wake the input loop; a crash restores the terminal
// first, unless someone else (a debugging runtime) already handles it.
void NcursesTerminal::Impl::install_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
    sigaction(kHandledSignals[i], &sa, &old_handled[i]);
  }
  handlers_installed = true;
  struct sigaction fatal {};
  fatal.sa_handler = on_fatal_signal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction current {};
    sigaction(kFatalSignals[i], nullptr, &current);
    if (current.sa_handler != SIG_DFL) continue;
    sigaction(kFatalSignals[i], &fatal, &old_fatal[i]);
    fatal_installed[i] = true;
  }
  g_old_terminate = std::set_terminate(on_terminate);
  terminate_installed = true;
}

// All 16 x 16 PC pairs where the terminal has the colours; otherwise 8 x 8 with
// bright foregrounds as bold.
void NcursesTerminal::Impl::set_up_colours() {
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS > 256) {
    colours = ColourDepth::kFull;
    use_default_colors();
    for (int bg = 0; bg < 16; ++bg) {
      for (int fg = 0; fg < 16; ++fg) init_extended_pair(1 + bg * 16 + fg, kAnsi[fg], kAnsi[bg]);
    }
    return;
  }
  if (COLORS < 8 || COLOR_PAIRS < 64) return;
  colours = ColourDepth::kEight;
  // 64 pairs for 64 colour pairs: pair 0 (not changeable) is white on black.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 8; ++fg) {
      int pair = (bg * 8 + fg) ^ 7;
      if (pair != 0) init_pair(static_cast<short>(pair), static_cast<short>(kAnsi[fg]),
                               static_cast<short>(kAnsi[bg]));
    }
  }
}

// Presses from the library; pointer motion (mode 1003) we switch on ourselves, in the
// report format the terminal entry declares.
void NcursesTerminal::Impl::set_up_mouse() {
  mouseinterval(0);
  mmask_t got = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
  mouse = got != 0;
  if (!mouse) return;
  wrefresh(stdscr);
  if (capability("kmous").starts_with("\x1b[")) {
    write_all(STDOUT_FILENO, kMotionOn);
    motion_enabled = true;
  }
}

// Takes the terminal again after restore_terminal_now put it back behind the
// library's back: the run's tty modes, the screen and keypad modes, mouse reporting,
// and everything drawn afresh.
void NcursesTerminal::Impl::resume() {
  reset_prog_mode();
  write_all(STDOUT_FILENO, capability("smcup") + capability("smkx"));
  if (mouse) {
    mousemask(0, nullptr);
    set_up_mouse();
  }
  cursor_visibility = -1;
  shown_valid = false;
  clearok(curscr, TRUE);
  if (filter) filter->forget();
  g_active = 1;
}

// Asks whether the terminal knows mode 2026 (DECRQM); terminals that do not ignore the
// question. The answer arrives as input (CSI ? 2026 ; Ps $ y) and is taken there.
void NcursesTerminal::Impl::ask_for_sync() {
  for (int ps = 0; ps <= 4; ++ps) {
    std::string answer = "\x1b[?2026;" + std::to_string(ps) + "$y";
    // 1 set, 2 reset: known; 0 unknown, 3 and 4 permanently set or reset: no use.
    if (auto code = keys->define_answer(answer)) sync_answers[*code] = ps == 1 || ps == 2;
  }
  if (!sync_answers.empty()) write_all(STDOUT_FILENO, "\x1b[?2026$p");
}

// The bytes that undo our modes, ready for a path that may not call the library.
void NcursesTerminal::Impl::remember_reset() {
  std::string reset = "\x1b[?1003l\x1b[?1006l\x1b[?1000l";
  if (sync) reset += kSyncEnd;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) reset += capability(cap);
  g_reset_len = std::min(reset.size(), sizeof g_reset);
  std::memcpy(g_reset, reset.data(), g_reset_len);
}

void NcursesTerminal::Impl::put_cell(int row, int col, Cell cell, int blink_mode) {
  int fg = cell.attr & 15;
  int bg = cell.attr >> 4;
  attr_t attrs = A_NORMAL;
  if (blink_mode != 0) {
    if (bg & 8) attrs |= A_BLINK;
    bg &= 7;
  }
  int pair = 0;
  switch (colours) {
    case ColourDepth::kFull:
      pair = 1 + bg * 16 + fg;
      break;
    case ColourDepth::kEight:
      if (fg & 8) attrs |= A_BOLD;
      // The Linux console shows blink as a bright background; elsewhere a bright
      // background is underlined, so that it still differs from its base colour (the
      // tag browser's tagged lines).
      if (bg & 8) attrs |= linux_console ? A_BLINK : A_UNDERLINE;
      pair = ((bg & 7) * 8 + (fg & 7)) ^ 7;
      break;
    case ColourDepth::kNone:
      if (fg & 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      if (bg & 8) attrs |= A_UNDERLINE;
      break;
  }
  wchar_t text[2] = {L' ', L'\0'};
  if (utf8) {
    text[0] = static_cast<wchar_t>(cp437::to_unicode(cell.ch));
  } else {
    cp437::Fallback fb = cp437::fallback(cell.ch);
    if (fb.acs != 0) {
      text[0] = static_cast<unsigned char>(fb.acs);
      attrs |= A_ALTCHARSET;
    } else {
      text[0] = static_cast<unsigned char>(fb.ascii);
    }
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, 0, &pair);
  // The bottom-right cell of a window this size reports an error but is drawn.
  mvwadd_wch(stdscr, row, col, &cc);
}

void NcursesTerminal::Impl::show_notice(int rows, int cols) {
  werase(stdscr);
  int width = std::min<int>(cols, static_cast<int>(kEnlarge.size()));
  if (rows > 0 && width > 0) {
    mvwaddnstr(stdscr, std::max(0, rows / 2), 0, kEnlarge.data(), width);
  }
  if (cursor_visibility != 0) {
    curs_set(0);
    cursor_visibility = 0;
  }
  leaveok(stdscr, TRUE);
  refresh_synchronised();
}

void NcursesTerminal::Impl::show_cursor(const CursorState& cursor) {
  // Scan lines from near the top make the block cursor of an insert mode.
  int visibility = !cursor.visible ? 0 : (cursor.first_line <= 3 ? 2 : 1);
  if (visibility != cursor_visibility) {
    // Some entries (tmux, screen) make "very visible" a mere shape change that does not
    // show a hidden cursor: show it first.
    if (visibility == 2 && cursor_visibility != 1) curs_set(1);
    curs_set(visibility);
    cursor_visibility = visibility;
  }
  leaveok(stdscr, visibility == 0 ? TRUE : FALSE);
  int row = std::clamp(cursor.row, 1, kRows);
  int col = std::clamp(cursor.col, 1, kCols);
  wmove(stdscr, row - 1, col - 1);
}

// One frame. Filtered, it goes out in one write with its brackets; otherwise the
// library flushes at the end of its update, so the brackets written straight to the
// terminal around it stay in order.
void NcursesTerminal::Impl::refresh_synchronised() {
  if (filter && capture->begin()) {
    wrefresh(stdscr);
    const std::string frame = filter->filter(capture->end());
    if (frame.empty()) return;
    write_all(STDOUT_FILENO, sync ? std::string(kSyncBegin) + frame + std::string(kSyncEnd) : frame);
    return;
  }
  if (filter) filter->forget();
  if (sync) write_all(STDOUT_FILENO, kSyncBegin);
  wrefresh(stdscr);
  if (sync) write_all(STDOUT_FILENO, kSyncEnd);
}

InputEvent NcursesTerminal::Impl::resized() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  werase(stdscr);
  clearok(curscr, TRUE);
  shown_valid = false;
  return InputEvent{InputEvent::Kind::Resize};
}

std::optional<InputEvent> NcursesTerminal::Impl::mouse_event() {
  MEVENT ev{};
  if (getmouse(&ev) != OK) return std::nullopt;
  InputEvent event{InputEvent::Kind::MouseMove};
  event.row = std::clamp(ev.y + 1, 1, kRows);
  event.col = std::clamp(ev.x + 1, 1, kCols);
  if (ev.bstate & (BUTTON4_PRESSED | BUTTON5_PRESSED)) {
    return std::nullopt;  // the wheel is no button of the PC mouse
  }
  // Library buttons 1, 2, 3 are left, middle, right.
  for (int button = 0; button < 3; ++button) {
    int count = presses(ev.bstate, button + 1);
    if (count == 0) continue;
    event.kind = InputEvent::Kind::MouseDown;
    event.button = button;
    for (int extra = 1; extra < count; ++extra) pending.push_back(event);
    break;
  }
  return event;
}

std::optional<InputEvent> NcursesTerminal::Impl::translate(int result, wint_t ch) {
  auto key_event = [](keytable::PcPair p) {
    InputEvent event{InputEvent::Kind::Key};
    event.ascii = p.ascii;
    event.scan = p.scan;
    return event;
  };
  if (result == KEY_CODE_YES) {
    if (ch == KEY_MOUSE) return mouse_event();
    if (ch == KEY_RESIZE) return resized();
    if (auto answer = sync_answers.find(static_cast<int>(ch)); answer != sync_answers.end()) {
      sync = answer->second;
      remember_reset();
      return std::nullopt;
    }
    auto held = keys->key_for_code(static_cast<int>(ch));
    if (!held) return std::nullopt;
    auto pair = keytable::pair_of(*held->key, held->mods);
    return pair ? std::optional(key_event(*pair)) : std::nullopt;
  }
  if (ch != 27) {
    auto pair = keys->pair_for_char(static_cast<char32_t>(ch), false);
    return pair ? std::optional(key_event(*pair)) : std::nullopt;
  }
  // ESC: the library has waited its escape delay; what came with it is an Alt key.
  wint_t next = 0;
  int r = wget_wch(stdscr, &next);
  if (r == OK) {
    auto pair = keys->pair_for_char(static_cast<char32_t>(next), true);
    return pair ? std::optional(key_event(*pair)) : std::nullopt;
  }
  InputEvent esc = key_event(keytable::PcPair{27, 1});
  if (r == KEY_CODE_YES) {
    auto held = keys->key_for_code(static_cast<int>(next));
    if (held) {
      held->mods.alt = true;
      auto pair = keytable::pair_of(*held->key, held->mods);
      return pair ? std::optional(key_event(*pair)) : std::nullopt;
    }
    if (auto other = translate(r, next)) pending.push_back(*other);
  }
  return esc;
}

// Everything the library has ready, without waiting, until one event comes of it.
std::optional<InputEvent> NcursesTerminal::Impl::read_input() {
  wtimeout(stdscr, 0);
  for (;;) {
    wint_t ch = 0;
    int r = wget_wch(stdscr, &ch);
    if (r == ERR) return std::nullopt;
    if (auto event = translate(r, ch)) return event;
  }
}

std::optional<InputEvent> NcursesTerminal::Impl::woken() {
  char bytes[64];
  bool resize = false;
  ssize_t n;
  while ((n = ::read(wake_read, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == kWokeClose) closed = true;
      if (bytes[i] == kWokeResize) resize = true;
    }
  }
  if (closed) return InputEvent{InputEvent::Kind::Closed};
  if (resize) return resized();
  return std::nullopt;
}

NcursesTerminal::NcursesTerminal() : impl_(std::make_unique<Impl>()) {}

NcursesTerminal::~NcursesTerminal() = default;

void NcursesTerminal::present(const ScreenCells& cells, const CursorState& cursor,
                              int blink_mode) {
  Impl& t = *impl_;
  int rows = 0;
  int cols = 0;
  getmaxyx(stdscr, rows, cols);
  if (rows < kRows || cols < kCols) {
    t.show_notice(rows, cols);
    t.shown_valid = false;
    return;
  }
  if (blink_mode != t.shown_blink) t.shown_valid = false;
  for (int i = 0; i < kRows * kCols; ++i) {
    if (t.shown_valid && cells[i] == t.shown[i]) continue;
    t.put_cell(i / kCols, i % kCols, cells[i], blink_mode);
  }
  t.shown = cells;
  t.shown_valid = true;
  t.shown_blink = blink_mode;
  t.show_cursor(cursor);
  t.refresh_synchronised();
}

std::optional<InputEvent> NcursesTerminal::next_event(int timeout_ms) {
  Impl& t = *impl_;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    if (!t.pending.empty()) {
      InputEvent event = t.pending.front();
      t.pending.pop_front();
      return event;
    }
    if (t.closed) return InputEvent{InputEvent::Kind::Closed};
    if (auto event = t.woken()) return event;
    if (auto event = t.read_input()) return event;
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait_ms = static_cast<int>(std::max<long long>(left.count(), 0));
    }
    pollfd fds[2] = {{fileno(t.input), POLLIN, 0}, {t.wake_read, POLLIN, 0}};
    int ready = poll(fds, 2, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      t.closed = true;
      continue;
    }
    if (ready == 0) return std::nullopt;
    // The terminal hung up without a signal (its other end closed).
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) {
      t.closed = true;
    }
  }
}

void NcursesTerminal::bell() { beep(); }

bool NcursesTerminal::has_mouse() const { return impl_->mouse; }

void resume_terminal() {
  if (g_active || g_owner == nullptr) return;
  g_owner->resume();
}

void restore_terminal_now() noexcept {
  if (!g_active) return;
  g_active = 0;
  write_all(STDOUT_FILENO, std::string_view(g_reset, g_reset_len));
  tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
}

}  // namespace console
