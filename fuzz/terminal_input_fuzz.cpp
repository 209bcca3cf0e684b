// Feeds arbitrary bytes to the real terminal backend as a terminal would send them:
// the program's ncurses terminal runs on a pseudo-terminal, the input goes in at the
// other end, and every event is taken until none is left. Truncated and garbage
// escape sequences, stray mouse reports and invalid UTF-8 must all end as keys, mouse
// events or nothing, never as a fault.

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "console/ncurses_terminal.h"
#include "console/screen.h"

namespace {

int g_master = -1;
console::NcursesTerminal* g_terminal = nullptr;

// A broken promise stops the run where it was found.
void require(bool ok, const char* promise) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

// What the program wrote to its screen is read away, so the pty never fills up.
void drain_output() {
  char buf[4096];
  while (::read(g_master, buf, sizeof buf) > 0) {
  }
}

}  // namespace

// The pseudo-terminal becomes standard input and output; the terminal lives for the run.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  require(::openpty(&g_master, &slave, nullptr, nullptr, &size) == 0, "a pseudo-terminal");
  require(::dup2(slave, STDIN_FILENO) >= 0 && ::dup2(slave, STDOUT_FILENO) >= 0, "the pseudo-terminal as standard input and output");
  ::close(slave);
  ::fcntl(g_master, F_SETFL, ::fcntl(g_master, F_GETFL) | O_NONBLOCK);
  ::setenv("TERM", "xterm-256color", 1);
  g_terminal = new console::NcursesTerminal();
  drain_output();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::write(g_master, data + sent, size - sent);
    require(n > 0, "the input goes in");
    sent += static_cast<std::size_t>(n);
  }
  // A burst can hold at most one event per byte (and a few for a resize).
  int events = 0;
  while (auto event = g_terminal->next_event(0)) {
    require(event->kind != console::InputEvent::Kind::Closed, "the terminal stays open");
    if (event->kind == console::InputEvent::Kind::Key) require(event->ascii >= 0 && event->ascii <= 255, "a key is a byte");
    require(++events <= static_cast<int>(size) + 4, "no more events than bytes");
  }
  drain_output();
  return 0;
}
