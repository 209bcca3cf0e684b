// The Windows console backend.

#include "console/win32/console_terminal.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/win32/console_cells.h"
#include "console/win32/console_keys.h"
#include "console/win32/console_mouse.h"

namespace console::win32 {

namespace {

// What the console was before the program took it, for putting back.
struct Saved {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD in_mode = 0;
};

std::atomic<bool> g_active{false};
Saved g_saved;
std::atomic<int> g_ending_signal{0};
HANDLE g_told = nullptr;  // set when a console event tells the run to end

void restore(const Saved& saved) noexcept {
  SetConsoleMode(saved.in, saved.in_mode);
  SetConsoleActiveScreenBuffer(saved.out);
}

int signal_of(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;
  }
}

// Runs on a thread of its own. The run is told to end and does so at its next look at
// the console, logging a job it cuts short. A typed Ctrl-C is a key (the input is read
// unprocessed); the event comes from another program or while a sibling has the console.
BOOL WINAPI on_console_signal(DWORD event) {
  int none = 0;
  g_ending_signal.compare_exchange_strong(none, signal_of(event));
  SetEvent(g_told);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // The system ends the process as soon as this returns: the run has the time the system
  // allows, and its own end ends this wait.
  Sleep(INFINITE);
  return TRUE;
}

LONG WINAPI on_fatal_error(EXCEPTION_POINTERS*) {
  restore_console_now();
  // The exception stays unhandled, so the system's usual treatment of a crash follows once the
  // console is back.
  return EXCEPTION_CONTINUE_SEARCH;
}

constexpr SHORT kWidth = static_cast<SHORT>(kCols);
constexpr SHORT kHeight = static_cast<SHORT>(kRows);

// The buffer and its window at 80x25: the window shrinks first, so that the buffer
// may shrink under it.
void size_screen(HANDLE out) {
  // Window edges are inclusive, hence the last column and row, 79 and 24, and not the counts.
  const SMALL_RECT window{0, 0, kWidth - 1, kHeight - 1};
  SetConsoleWindowInfo(out, TRUE, &window);
  SetConsoleScreenBufferSize(out, COORD{kWidth, kHeight});
  // The first call is refused when the old buffer is smaller than 80x25; now that the buffer has
  // its size, the window can grow to it.
  SetConsoleWindowInfo(out, TRUE, &window);
}

// The program's screen buffer shown, and the input read unprocessed.
void show_screen(HANDLE in, HANDLE screen) {
  SetConsoleActiveScreenBuffer(screen);
  size_screen(screen);
  // Extended flags without the quick edit flag turn quick edit off, so that mouse clicks arrive as
  // events and do not select text.
  SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
}

// UTF-8 text as console lines.
void write_lines(HANDLE out, std::string_view text) {
  const std::string lines = crlf_lines(text);
  if (lines.empty()) return;
  const int length = static_cast<int>(lines.size());
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, lines.data(), length, wide.data(), length);
  DWORD written = 0;
  if (n > 0) WriteConsoleW(out, wide.data(), static_cast<DWORD>(n), &written, nullptr);
}

}  // namespace

struct ConsoleTerminal::Impl {
  Saved saved;
  HANDLE screen = INVALID_HANDLE_VALUE;
  HANDLE told = nullptr;
  ScreenCells shown{};
  bool shown_valid = false;
  int shown_blink = -1;
  ConsoleMouse mouse;

  void write_row(const ScreenCells& cells, int row, int blink_mode);
  void show_cursor(const CursorState& cursor);
  std::optional<InputEvent> translate(const INPUT_RECORD& record);
};

ConsoleTerminal::ConsoleTerminal() : impl_(std::make_unique<Impl>()) {
  Impl& t = *impl_;
  t.saved.in = GetStdHandle(STD_INPUT_HANDLE);
  t.saved.out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD out_mode = 0;
  if (!GetConsoleMode(t.saved.in, &t.saved.in_mode) || !GetConsoleMode(t.saved.out, &out_mode))
    throw std::runtime_error("standard input and output are not a console");
  // A screen buffer of the program's own: the user's screen is left as it was.
  t.screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (t.screen == INVALID_HANDLE_VALUE)
    throw std::runtime_error("the console gives no screen buffer");
  t.told = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (t.told == nullptr) {
    CloseHandle(t.screen);
    throw std::runtime_error("the console's end cannot be watched");
  }
  g_told = t.told;
  g_saved = t.saved;
  g_active = true;
  SetConsoleCtrlHandler(on_console_signal, TRUE);
  SetUnhandledExceptionFilter(on_fatal_error);
  show_screen(t.saved.in, t.screen);
}

ConsoleTerminal::~ConsoleTerminal() {
  restore_console_now();
  SetConsoleCtrlHandler(on_console_signal, FALSE);
  CloseHandle(impl_->screen);
  CloseHandle(impl_->told);
}

int ConsoleTerminal::ending_signal() const { return g_ending_signal; }

void end_as_signalled(int /*signo*/) {
  std::fflush(nullptr);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void restore_console_now() noexcept {
  // The exchange lets just one caller restore: a second call, or a handler racing the destructor,
  // finds false and does nothing.
  if (g_active.exchange(false)) restore(g_saved);
}

// Another program uses the console in between, or the program ends: its own modes and
// screen are back, and the parting lines are written there, since the program's screen
// buffer is out of view now.
void ConsoleTerminal::release(std::string_view parting) {
  restore_console_now();
  write_lines(impl_->saved.out, parting);
}

void ConsoleTerminal::retake() {
  // Set before the console is changed, so that a signal arriving halfway still puts it back.
  g_active = true;
  show_screen(impl_->saved.in, impl_->screen);
  impl_->shown_valid = false;
}

void ConsoleTerminal::Impl::write_row(const ScreenCells& cells, int row, int blink_mode) {
  std::array<CHAR_INFO, kCols> line{};
  for (int col = 0; col < kCols; ++col)
    line[static_cast<std::size_t>(col)] = console_cell(
        cells[static_cast<std::size_t>(row * kCols + col)], blink_mode);
  SMALL_RECT region{0, static_cast<SHORT>(row), kWidth - 1, static_cast<SHORT>(row)};
  WriteConsoleOutputW(screen, line.data(), COORD{kWidth, 1}, COORD{0, 0}, &region);
}

void ConsoleTerminal::Impl::show_cursor(const CursorState& cursor) {
  const CONSOLE_CURSOR_INFO info{cursor_size(cursor), cursor.visible ? TRUE : FALSE};
  SetConsoleCursorInfo(screen, &info);
  // The cursor counts from 1 and the console from 0: row 1, column 1 becomes 0, 0. Positions off
  // the screen are held at its edge.
  const COORD at{static_cast<SHORT>(std::clamp(cursor.col, 1, kCols) - 1),
                 static_cast<SHORT>(std::clamp(cursor.row, 1, kRows) - 1)};
  SetConsoleCursorPosition(screen, at);
}

void ConsoleTerminal::present(const ScreenCells& cells, const CursorState& cursor, int blink_mode) {
  Impl& t = *impl_;
  // The blink mode changes how attributes are converted though the cells stay equal, so a new mode
  // makes each row count as changed.
  if (blink_mode != t.shown_blink) t.shown_valid = false;
  for (int row = 0; row < kRows; ++row) {
    const auto first = cells.begin() + row * kCols;
    const bool same = t.shown_valid &&
                      std::equal(first, first + kCols, t.shown.begin() + row * kCols);
    if (!same) t.write_row(cells, row, blink_mode);
  }
  t.shown = cells;
  t.shown_valid = true;
  t.shown_blink = blink_mode;
  t.show_cursor(cursor);
}

std::optional<InputEvent> ConsoleTerminal::Impl::translate(const INPUT_RECORD& record) {
  switch (record.EventType) {
    case KEY_EVENT: {
      const auto pair = pc_pair(record.Event.KeyEvent);
      if (!pair) return std::nullopt;
      InputEvent event{InputEvent::Kind::Key};
      event.ascii = pair->ascii;
      event.scan = pair->scan;
      return event;
    }
    case MOUSE_EVENT: return mouse.event_of(record.Event.MouseEvent);
    case WINDOW_BUFFER_SIZE_EVENT:
      // The user resized the window: the screen goes back to 80x25 and is drawn anew.
      size_screen(screen);
      shown_valid = false;
      return InputEvent{InputEvent::Kind::Resize};
    default: return std::nullopt;
  }
}

std::optional<InputEvent> ConsoleTerminal::next_event(int timeout_ms) {
  Impl& t = *impl_;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    if (g_ending_signal != 0) return InputEvent{InputEvent::Kind::Closed};
    DWORD wait = INFINITE;
    if (timeout_ms >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              Clock::now());
      wait = static_cast<DWORD>(std::max<long long>(left.count(), 0));
    }
    const HANDLE watched[2] = {t.told, t.saved.in};
    const DWORD woken = WaitForMultipleObjects(2, watched, FALSE, wait);
    if (woken == WAIT_OBJECT_0) continue;
    if (woken != WAIT_OBJECT_0 + 1) return std::nullopt;
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(t.saved.in, &record, 1, &read) || read == 0) {
      if (timeout_ms >= 0 && Clock::now() >= deadline) return std::nullopt;
      continue;
    }
    if (auto event = t.translate(record)) return event;
    if (timeout_ms >= 0 && Clock::now() >= deadline) return std::nullopt;
  }
}

void ConsoleTerminal::bell() { Beep(800, 120); }

// Beep takes 37 to 32767 Hz in whole milliseconds; what it cannot sound (or a system
// without a speaker) has the bell stand in.
void ConsoleTerminal::tone(int frequency, std::chrono::duration<double> length) {
  // Rounded up, so a tone of 0.4 ms still sounds for 1 ms; only a length of zero or less falls to
  // the bell.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(length).count();
  const bool sounds = frequency >= 37 && frequency <= 32767 && ms > 0;
  if (!sounds || !Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(ms)))
    Terminal::tone(frequency, length);
}

}  // namespace console::win32
