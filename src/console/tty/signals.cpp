// Signal handlers: bytes on the self-pipe, or the terminal put back before the end.

#include "console/tty/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/tty/terminal_modes.h"

namespace console::tty {
namespace {

constexpr char kResize = 'W';
constexpr char kHangUp = 'H';
constexpr char kTerminate = 'T';
constexpr char kInterrupt = 'I';
constexpr char kContinued = 'R';

int g_wake_fd = -1;
// Set by the stop handler: only a lock-free atomic may be.
std::atomic<bool> g_display_lost{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::terminate_handler g_old_terminate = nullptr;

// Signals whose default is to end the program (with or without a core file).
constexpr int kEndingSignals[] = {
    SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGIO
    SIGIO,
#endif
};

void wake(char byte) {
  if (g_wake_fd >= 0) {
    // A full pipe makes the write fail at once instead of blocking inside the handler.
    [[maybe_unused]] ssize_t n = ::write(g_wake_fd, &byte, 1);
  }
}

char wake_byte(int signo) {
  switch (signo) {
    case SIGWINCH: return kResize;
    case SIGHUP: return kHangUp;
    case SIGINT: return kInterrupt;
    default: return kTerminate;
  }
}

// The signal that told the run to end, from its byte; 0 for any other byte.
int close_signal_of(char byte) {
  switch (byte) {
    case kHangUp: return SIGHUP;
    case kInterrupt: return SIGINT;
    case kTerminate: return SIGTERM;
    default: return 0;
  }
}

void on_watched(int signo) {
  const int saved_errno = errno;
  wake(wake_byte(signo));
  errno = saved_errno;
}

// The handler was reset on entry (SA_RESETHAND): raising again ends the program as the
// signal would have.
void on_ending(int signo) {
  restore_terminal_now();
  raise(signo);
}

void on_stop(int /*signo*/) {
  const int saved_errno = errno;
  restore_terminal_now();
  raise(SIGSTOP);
  reenter_terminal_now();
  g_display_lost = true;
  wake(kContinued);
  errno = saved_errno;
}

[[noreturn]] void on_terminate() {
  restore_terminal_now();
  if (g_old_terminate != nullptr) g_old_terminate();
  // Reached if there was no old handler or it returned. The SIGABRT this raises may enter
  // on_ending, so the terminal can be restored twice.
  std::abort();
}

}  // namespace

SignalWatch::SignalWatch() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
  }
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  g_wake_fd = write_fd_;
  // Each handler is set at once and the one before put back where it must stay, so no
  // signal may come between the two.
  sigset_t every, before;
  sigfillset(&every);
  sigprocmask(SIG_BLOCK, &every, &before);
  install(SIGWINCH, on_watched, SA_RESTART, Over::kAlways);
  install(SIGTERM, on_watched, SA_RESTART, Over::kAlways);
  install(SIGHUP, on_watched, SA_RESTART, Over::kAlways);
  install(SIGINT, on_watched, SA_RESTART, Over::kUnlessIgnored);
  install(SIGTSTP, on_stop, SA_RESTART, Over::kUnlessIgnored);
  // Someone else (a debugging runtime) may handle a crash already: that one stays.
  for (int signo : kEndingSignals)
    install(signo, on_ending, SA_RESETHAND | SA_NODEFER, Over::kOnlyDefault);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  old_terminate_ = std::set_terminate(on_terminate);
  g_old_terminate = old_terminate_;
}

SignalWatch::~SignalWatch() {
  std::set_terminate(old_terminate_);
  for (auto it = installed_.rbegin(); it != installed_.rend(); ++it)
    sigaction(it->signo, &it->old, nullptr);
  // Cleared before the close, so that wake no longer uses a descriptor number the system may hand
  // out again.
  g_wake_fd = -1;
  close(read_fd_);
  close(write_fd_);
}

// Called with every signal blocked: a handler that is not to take over is put back
// before any signal can reach the one set for a moment (an ignored one pending meanwhile
// is dropped as it would have been).
void SignalWatch::install(int signo, void (*handler)(int), int flags, Over over) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  Installed entry{signo, {}};
  if (sigaction(signo, &sa, &entry.old) != 0) return;
  const bool stays = (over == Over::kUnlessIgnored && entry.old.sa_handler == SIG_IGN) ||
                     (over == Over::kOnlyDefault && entry.old.sa_handler != SIG_DFL);
  if (stays) {
    sigaction(signo, &entry.old, nullptr);
    return;
  }
  installed_.push_back(entry);
}

SignalWatch::Seen SignalWatch::take() {
  Seen seen;
  char bytes[64];
  ssize_t n;
  while ((n = ::read(read_fd_, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      seen.resize |= bytes[i] == kResize;
      if (seen.close_signal == 0) seen.close_signal = close_signal_of(bytes[i]);
      seen.continued |= bytes[i] == kContinued;
    }
  }
  return seen;
}

bool SignalWatch::take_display_lost() { return g_display_lost.exchange(false); }

// The whole group, as the terminal's own stop key stops it: a script that started the
// program stops with it, so the shell sees its job stopped.
void SignalWatch::stop_as_typed() {
  for (const Installed& entry : installed_) {
    if (entry.signo == SIGTSTP) {
      kill(0, SIGTSTP);
      return;
    }
  }
}

void end_as_signalled(int signo) {
  std::fflush(nullptr);
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(signo, &sa, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signo);
  std::_Exit(128 + signo);
}

}  // namespace console::tty
