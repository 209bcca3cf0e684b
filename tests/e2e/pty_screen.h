#pragma once
// Runs a program in a pseudo-terminal and reads its screen back through a real terminal
// emulator (libvterm), for end-to-end tests of the program as a user sees it.
//
//   e2e::PtyScreen::Options opt;
//   opt.argv = {"/path/to/kestrel"};
//   opt.cwd = tmpdir;
//   e2e::PtyScreen pty(opt);                 // started at 25 x 80 under TERM=xterm-256color
//   ASSERT_TRUE(pty.wait_for_text("KESTREL V1.4"));
//   pty.send(e2e::keys::kF1);                // bytes as the terminal would send them
//   EXPECT_EQ(pty.cell(1, 1).ch, 0xC9);      // CP437 byte, PC colours, blink, bold
//   pty.send("\x1b");
//   EXPECT_EQ(pty.wait_for_exit(), 0);
//
// Every wait polls the pty a few milliseconds at a time and returns as soon as its
// condition holds, so generous timeouts cost nothing when things go right. The
// destructor kills and reaps a program still running.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

inline constexpr int kDefaultTimeoutMs = 10000;

// One cell as the emulator shows it.
struct ScreenCell {
  char32_t glyph = U' ';  // what is shown (first character of the cell)
  int ch = ' ';           // that glyph as a CP437 byte; -1 when it has none
  int fg = 7;             // PC colour numbers 0..15; the terminal's default colours read as 7 and 0
  int bg = 0;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

class PtyScreen {
 public:
  struct Options {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string term = "xterm-256color";
    std::string cwd;  // empty: the current directory
    // Variables set (or, with an empty value, removed) in the child's environment on
    // top of the parent's; TERM and the locale are set from `term` and LC_ALL=C.UTF-8
    // unless given here.
    std::vector<std::pair<std::string, std::string>> env;
    int rows = 25;
    int cols = 80;
    // Whether the terminal answers that it offers synchronised output (mode 2026);
    // the emulator itself does not.
    bool offers_sync = false;
    // A serial line this slow between the program and the emulator (ten bits a byte,
    // as 8N1 sends them); 0: none.
    int baud = 0;
  };

  explicit PtyScreen(const Options& options);
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Writes bytes to the program as typed keys.
  void send(std::string_view bytes);

  // Shows bytes on the screen as another program on the terminal would (the shell,
  // while the program is stopped); the program does not see them.
  void show_others_output(std::string_view bytes);

  // Reads the program's output for a while (also answers the emulator's replies).
  void pump(int ms);

  // Waits until the text (UTF-8) is somewhere on the screen; false on timeout.
  bool wait_for_text(std::string_view text, int timeout_ms = kDefaultTimeoutMs);
  // Waits until the predicate over this screen holds; false on timeout.
  bool wait_until(const std::function<bool()>& condition, int timeout_ms = kDefaultTimeoutMs);
  // Waits until the program has written something and then been silent for quiet_ms;
  // false when nothing came within timeout_ms.
  bool wait_for_quiet(int quiet_ms, int timeout_ms = kDefaultTimeoutMs);
  // Waits for the program to end: its exit status, 128 + signal number when a signal
  // ended it, none on timeout.
  std::optional<int> wait_for_exit(int timeout_ms = kDefaultTimeoutMs);

  // The cell at (row, col), both 1-based.
  ScreenCell cell(int row, int col) const;
  // Row text as UTF-8, trailing blanks kept (cols characters).
  std::string row_text(int row) const;
  // Whole screen as UTF-8 lines, for failure messages.
  std::string dump() const;
  // Where the cursor is (1-based), whether it is shown, and its shape as the
  // program set it (libvterm's VTERM_PROP_CURSORSHAPE: 1 block, 2 underline, 3 bar).
  struct Cursor {
    int row;
    int col;
    bool visible;
    int shape = 1;
  };
  Cursor cursor() const;
  // The emulator's current pen: the colours and attributes the next character gets
  // (glyph and ch unused; fg and bg -1 for the terminal's default colours).
  ScreenCell pen() const;

  // Changes the pty size (the program gets SIGWINCH) and the emulator's size.
  void resize(int rows, int cols);
  // Sends a signal to the program.
  void signal(int signo);
  // The pty's current terminal modes, as the program left them.
  termios modes() const;
  // The tty modes the pty started with, for comparing after the program restored them.
  const termios& initial_modes() const { return initial_modes_; }

  bool running() const { return !exited_; }
  pid_t pid() const { return pid_; }
  // Every byte the program wrote so far.
  const std::string& output() const { return output_; }

 private:
  struct Emulator;
  void read_available(int wait_ms);
  std::size_t line_room(int wait_ms);
  void line_sent(std::size_t bytes);
  void feed_whole_characters(const std::string& chunk);
  void answer_sync_query(std::string& chunk);
  void reap(bool block);

  std::unique_ptr<Emulator> vt_;
  int master_ = -1;
  bool offers_sync_ = false;
  int baud_ = 0;
  // When the paced line has sent what was read so far.
  std::chrono::steady_clock::time_point line_free_{};
  std::string cut_character_;  // the start of a UTF-8 character the line cut
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  termios initial_modes_{};
  std::string output_;
};

// Byte sequences that xterm (and tmux, where it differs: the k*_tmux forms) sends.
namespace keys {
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF10 = "\x1b[21~";
inline constexpr std::string_view kAltF7 = "\x1b[18;3~";
inline constexpr std::string_view kAltF10 = "\x1b[21;3~";
inline constexpr std::string_view kCtrlEnd = "\x1b[1;5F";
inline constexpr std::string_view kShiftTab = "\x1b[Z";
inline constexpr std::string_view kHome = "\x1bOH";
inline constexpr std::string_view kEnd = "\x1bOF";
inline constexpr std::string_view kHomeTmux = "\x1b[1~";
inline constexpr std::string_view kEndTmux = "\x1b[4~";
inline constexpr std::string_view kUp = "\x1bOA";
inline constexpr std::string_view kDown = "\x1bOB";
inline constexpr std::string_view kRight = "\x1bOC";
inline constexpr std::string_view kLeft = "\x1bOD";
inline constexpr std::string_view kPgUp = "\x1b[5~";
inline constexpr std::string_view kPgDn = "\x1b[6~";
inline constexpr std::string_view kIns = "\x1b[2~";
inline constexpr std::string_view kDel = "\x1b[3~";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kAltM = "\x1bm";
}  // namespace keys

// Mouse reports: SGR (CSI < b;x;y M) and X10 (CSI M b x y), 1-based cell positions.
std::string sgr_press(int button, int row, int col);
std::string sgr_release(int button, int row, int col);
std::string sgr_motion(int row, int col);
std::string x10_press(int button, int row, int col);
std::string x10_motion(int row, int col);

// The program under test: KESTREL_BINARY as the test runner sets it, else ./kestrel.
std::string kestrel_binary();

}  // namespace e2e
