// A program in a pseudo-terminal, its screen read back through libvterm.

#include "pty_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

#include "base/cp437.h"
#include "erase_colours.h"

// Runs a program as the child of a pseudo-terminal and plays the terminal for it: what the child
// writes is read from the master side and fed to a libvterm emulator, whose cells, cursor and pen
// the callers then query. Nothing moves in the background. Output is read, paced, passed on and
// the child's exit noticed inside read_available, which the pump and wait calls repeat, so the
// screen is only as fresh as the last of these calls. Keys, mouse reports and the emulator's own
// replies go back through the same master descriptor. Rows and columns count from 1 here and from
// 0 in libvterm.
extern char** environ;

namespace e2e {
namespace {

// ANSI colour number to PC colour number (the same swap both ways).
constexpr int kPcColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// A default colour counts as if_default only on its own ground: 7 for a foreground, 0 for a
// background. Indexed colours below 16 go through the table, so ANSI 1 gives PC 4. Anything else,
// such as an RGB colour, gives -1.
int pc_colour(const VTermColor& c, int if_default) {
  if ((VTERM_COLOR_IS_DEFAULT_FG(&c) && if_default == 7) ||
      (VTERM_COLOR_IS_DEFAULT_BG(&c) && if_default == 0)) {
    return if_default;
  }
  if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) return kPcColour[c.indexed.idx];
  return -1;
}

// U+2502, for example, takes the three-byte branch and becomes E2 94 82.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // The master is non-blocking, so EAGAIN means that the child has not yet read its earlier
    // input. Poll waits up to 10 ms for room before the next try.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 10);
      continue;
    }
    // Any other failure ends the write with the rest unsent, and the caller is not told.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The child's environment: the parent's with the options' changes.
std::vector<std::string> child_environment(const PtyScreen::Options& o) {
  // Later assignments win: the parent's variables, then the fixed terminal and locale, then the
  // options.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  vars["TERM"] = o.term;
  vars["LC_ALL"] = "C.UTF-8";
  for (const auto& [name, value] : o.env) vars[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) {
    // An empty value removes the variable from the child's environment, which is how the tests
    // start the program without the state variable.
    if (!value.empty()) out.push_back(name + "=" + value);
  }
  return out;
}

}  // namespace

// libvterm keeps the addresses of this object and of its callbacks member, so it must stay where
// it was built; PtyScreen holds it by pointer.
struct PtyScreen::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int master = -1;
  bool cursor_visible = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  VTermScreenCallbacks callbacks{};
  EraseColours erase;

  Emulator(int rows, int cols, bool bce) : erase(bce) {
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Emulator::reply, this);
    screen = vterm_obtain_screen(vt);
    callbacks.settermprop = &Emulator::termprop;
    vterm_screen_set_callbacks(screen, &callbacks, this);
    // Without this the program's switch to the alternate screen would not give it a separate
    // buffer, and leaving it would not bring the earlier screen back.
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }

  // The emulator's answers to the program's queries go back as the terminal's input.
  static void reply(const char* s, size_t len, void* user) {
    auto* self = static_cast<Emulator*>(user);
    // There is no master before the child is started or once the destructor has begun; replies are
    // dropped then.
    if (self->master >= 0) write_all(self->master, std::string_view(s, len));
  }
  static int termprop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = val->number;
    return 1;
  }
};

// The argument and environment arrays are built before the fork, leaving the child only a few
// system-level calls to make. They point into the strings of env and args, which must not change
// until execve has run.
PtyScreen::PtyScreen(const Options& options)
    : vt_(std::make_unique<Emulator>(options.rows, options.cols, entry_has_bce(options.term))) {
  if (options.argv.empty()) throw std::invalid_argument("no program to run");
  std::vector<std::string> env = child_environment(options);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options.argv;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  // The modes are read before the program runs, which changes them at once.
  tcgetattr(master_, &initial_modes_);
  pid_ = fork();
  if (pid_ < 0) {
    // close may overwrite errno, so the fork's error is kept first.
    const int error = errno;
    close(slave);
    close(master_);
    master_ = -1;
    throw std::runtime_error(std::string("fork: ") + std::strerror(error));
  }
  if (pid_ == 0) {
    close(master_);
    // login_tty starts a new session with the slave as controlling terminal and standard input,
    // output and error. Each step that fails has its own exit code (125, 126, 127), which
    // wait_for_exit then returns.
    if (login_tty(slave) != 0) _exit(125);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  // read_available reads until nothing is left, so a blocking master would hang it there.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  vt_->master = master_;
  offers_sync_ = options.offers_sync;
  baud_ = options.baud;
}

PtyScreen::~PtyScreen() {
  if (!exited_ && pid_ > 0) {
    // SIGKILL cannot be caught or ignored, so the blocking reap that follows does not depend on
    // the program's cooperation.
    kill(pid_, SIGKILL);
    reap(true);
  }
  vt_->master = -1;
  if (master_ >= 0) close(master_);
}

void PtyScreen::send(std::string_view bytes) { write_all(master_, bytes); }

// These bytes reach the screen as if another program had written to the terminal; they are not
// added to output_ and do not count against the paced line.
void PtyScreen::show_others_output(std::string_view bytes) { vt_->erase.feed(vt_->vt, bytes); }

void PtyScreen::read_available(int wait_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, wait_ms) > 0) {
    char buf[4096];
    for (;;) {
      const std::size_t room = line_room(wait_ms);
      if (room == 0) break;
      ssize_t n = ::read(master_, buf, std::min(sizeof buf, room));
      if (n <= 0) break;
      std::string chunk(buf, static_cast<std::size_t>(n));
      // output_ keeps the bytes as the child sent them. It must be extended before
      // answer_sync_query, which cuts its query out of the chunk.
      output_ += chunk;
      line_sent(chunk.size());
      answer_sync_query(chunk);
      feed_whole_characters(chunk);
    }
  }
  reap(false);
}

// The emulator gets whole UTF-8 characters: a paced line may cut one in two.
void PtyScreen::feed_whole_characters(const std::string& chunk) {
  // If a chunk ends in E2 94, the scan steps back over 94 to the lead byte E2, which calls for
  // three bytes where two are there. Both are held in cut_character_ and go out in front of the
  // next chunk, say 82. Stray continuation bytes count as length 1 and pass through.
  std::string bytes = std::exchange(cut_character_, std::string()) + chunk;
  std::size_t end = bytes.size();
  std::size_t lead = end;
  while (lead > 0 && end - lead < 4 &&
         (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) {
    --lead;
  }
  if (lead > 0) {
    const auto first = static_cast<unsigned char>(bytes[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (length > end - (lead - 1)) end = lead - 1;
  }
  cut_character_ = bytes.substr(end);
  vt_->erase.feed(vt_->vt, std::string_view(bytes).substr(0, end));
}

// How many bytes a paced line takes now: a hundredth of a second's worth once it has
// sent the last ones, waiting up to wait_ms for that; unpaced, a buffer full.
std::size_t PtyScreen::line_room(int wait_ms) {
  if (baud_ <= 0) return 4096;
  const auto now = std::chrono::steady_clock::now();
  if (line_free_ > now) {
    const auto wait = std::min<std::chrono::steady_clock::duration>(
        line_free_ - now, std::chrono::milliseconds(wait_ms));
    std::this_thread::sleep_for(wait);
    // Still busy after the allowed wait: the caller stops reading, and the rest stays in the pty
    // for a later call.
    if (line_free_ > std::chrono::steady_clock::now()) return 0;
  }
  // A byte takes ten bits on the line, so 9600 baud gives 9600 / 10 / 100 = 9 bytes. Below 1000
  // baud the division gives 0, and the minimum of 1 keeps the line moving.
  return std::max<std::size_t>(1, static_cast<std::size_t>(baud_) / 10 / 100);
}

void PtyScreen::line_sent(std::size_t bytes) {
  if (baud_ <= 0) return;
  const auto per_byte = std::chrono::nanoseconds(10'000'000'000LL / baud_);
  // Starting from now at the earliest keeps an idle line from saving up time for a later burst. At
  // 9600 baud a byte costs 1,041,666 ns, so 9 bytes occupy the line for about 9.4 ms.
  line_free_ = std::max(line_free_, std::chrono::steady_clock::now()) +
               per_byte * static_cast<long long>(bytes);
}

// A terminal offering mode 2026 answers its query (DECRQM) as reset-but-known.
void PtyScreen::answer_sync_query(std::string& chunk) {
  constexpr std::string_view kQuery = "\x1b[?2026$p";
  if (!offers_sync_) return;
  for (auto at = chunk.find(kQuery); at != std::string::npos; at = chunk.find(kQuery)) {
    // Taken out so that the emulator does not send an answer of its own as well.
    chunk.erase(at, kQuery.size());
    write_all(master_, "\x1b[?2026;2$y");
  }
}

void PtyScreen::reap(bool block) {
  // A child is reaped once only. After that its number may belong to another process, which is why
  // signal and the destructor look at exited_ first.
  if (exited_ || pid_ <= 0) return;
  int status = 0;
  pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (r != pid_) return;
  exited_ = true;
  // Death by a signal is reported as a shell does: SIGKILL (9) gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void PtyScreen::pump(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) read_available(5);
}

bool PtyScreen::wait_until(const std::function<bool()>& condition, int timeout_ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    read_available(0);
    // Tested before the deadline, so even a timeout of 0 reads what is there and checks once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    read_available(5);
  }
}

bool PtyScreen::wait_for_text(std::string_view text, int timeout_ms) {
  // dump ends each row with a newline, so text that wraps onto the next row is not found.
  return wait_until([&] { return dump().find(text) != std::string::npos; }, timeout_ms);
}

// Waits for output newer than the call, then for quiet_ms without any more. timeout_ms covers only
// the first wait. A caller timing a job must take quiet_ms off again, since it is part of the time
// spent here.
bool PtyScreen::wait_for_quiet(int quiet_ms, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const std::size_t start = output_.size();
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (output_.size() == start) {
    if (Clock::now() >= until || exited_) return false;
    read_available(5);
  }
  auto last_change = Clock::now();
  std::size_t seen = output_.size();
  while (Clock::now() - last_change < std::chrono::milliseconds(quiet_ms)) {
    read_available(1);
    if (output_.size() != seen) {
      seen = output_.size();
      last_change = Clock::now();
    }
  }
  return true;
}

std::optional<int> PtyScreen::wait_for_exit(int timeout_ms) {
  wait_until([&] { return exited_; }, timeout_ms);
  if (!exited_) return std::nullopt;
  // The exit is noticed after a read, so the child's last bytes may have arrived in between; this
  // read picks them up.
  read_available(0);
  return status_;
}

ScreenCell PtyScreen::cell(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, col - 1}, &c);
  ScreenCell out;
  // libvterm marks a cell never written with 0, shown here as a space.
  out.glyph = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  auto byte = base::cp437::from_unicode(out.glyph);
  // -1 stands for a glyph that code page 437 does not have.
  out.ch = byte ? *byte : -1;
  out.fg = pc_colour(c.fg, 7);
  out.bg = pc_colour(c.bg, 0);
  out.blink = c.attrs.blink != 0;
  out.bold = c.attrs.bold != 0;
  out.reverse = c.attrs.reverse != 0;
  out.underline = c.attrs.underline != 0;
  return out;
}

std::string PtyScreen::row_text(int row) const {
  int rows = 0;
  int cols = 0;
  vterm_get_size(vt_->vt, &rows, &cols);
  std::string out;
  for (int col = 1; col <= cols; ++col) append_utf8(out, cell(row, col).glyph);
  return out;
}

std::string PtyScreen::dump() const {
  int rows = 0;
  int cols = 0;
  vterm_get_size(vt_->vt, &rows, &cols);
  std::string out;
  for (int row = 1; row <= rows; ++row) out += row_text(row) + "\n";
  return out;
}

PtyScreen::Cursor PtyScreen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  // Visibility and shape come from what termprop last recorded, the position from libvterm's
  // state.
  return Cursor{pos.row + 1, pos.col + 1, vt_->cursor_visible, vt_->cursor_shape};
}

ScreenCell PtyScreen::pen() const {
  VTermState* state = vterm_obtain_state(vt_->vt);
  VTermValue value{};
  ScreenCell out;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  // Unlike cell, a default colour gives -1 here, so a reset pen can be told from one set to 7 on
  // 0.
  out.fg = VTERM_COLOR_IS_DEFAULT_FG(&value.color) ? -1 : pc_colour(value.color, 7);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  out.bg = VTERM_COLOR_IS_DEFAULT_BG(&value.color) ? -1 : pc_colour(value.color, 0);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
  out.blink = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
  out.bold = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  out.reverse = value.boolean != 0;
  return out;
}

void PtyScreen::resize(int rows, int cols) {
  vterm_set_size(vt_->vt, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // Setting a changed size makes the kernel send SIGWINCH to the terminal's foreground process
  // group.
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyScreen::signal(int signo) {
  if (!exited_) kill(pid_, signo);
}

termios PtyScreen::modes() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

// The column goes before the row: button 0 at row 2, column 26 gives "\x1b[<0;26;2M". A release
// differs only in its final "m".
std::string sgr_press(int button, int row, int col) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         "M";
}

std::string sgr_release(int button, int row, int col) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         "m";
}

std::string sgr_motion(int row, int col) {
  // 35 is 32 for motion plus 3 for no button held.
  return "\x1b[<35;" + std::to_string(col) + ";" + std::to_string(row) + "M";
}

// Each value is sent as one byte raised by 32, so 223 is the highest row or column that fits. The
// form has no release of its own: button 3 stands for it.
std::string x10_press(int button, int row, int col) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + col) +
         static_cast<char>(32 + row);
}

std::string x10_motion(int row, int col) {
  return std::string("\x1b[M") + static_cast<char>(32 + 35) + static_cast<char>(32 + col) +
         static_cast<char>(32 + row);
}

std::string kestrel_binary() {
  const char* path = std::getenv("KESTREL_BINARY");
  // The path is made absolute because the child changes directory before execve, which does not
  // search PATH. A path from the variable is used as it stands.
  return path != nullptr ? path : std::filesystem::absolute("kestrel").string();
}

}  // namespace e2e
