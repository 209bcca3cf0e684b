#pragma once
// The signals the program answers while it owns the terminal. Resize, terminate, hang-up
// and interrupt only leave a byte on a pipe that the input loop watches (interrupt ends
// the run as terminate does, and the program then ends as that signal would); a stop
// signal puts the terminal back, stops, and takes the terminal again when continued;
// every other signal that would end the program, and a fatal error, puts the terminal
// back first and then ends it as the signal would.

#include <csignal>
#include <exception>
#include <vector>

namespace console::tty {

class SignalWatch {
 public:
  // Throws std::runtime_error when the pipe cannot be made.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable when a signal came.
  int fd() const { return read_fd_; }

  // What came since the last call.
  struct Seen {
    bool resize = false;
    int close_signal = 0;    // SIGHUP, SIGTERM or SIGINT, the first that came; 0: none
    bool continued = false;  // after a stop: the screen must be drawn whole again
  };
  Seen take();

  // Whether the terminal was given back and taken again since the last call (a stop
  // signal, continued): what it shows is lost. Any thread may ask.
  static bool take_display_lost();

  // Stops the program's process group as a stop key would with the terminal's own
  // signal keys on; the stop signal's way (above) gives the terminal back and takes it
  // again. Does nothing where stop signals are ignored (no job control to come back to).
  void stop_as_typed();

 private:
  struct Installed {
    int signo;
    struct sigaction old;
  };
  // Whether a signal that someone else already set up is taken over.
  enum class Over { kAlways, kUnlessIgnored, kOnlyDefault };
  void install(int signo, void (*handler)(int), int flags, Over over);

  int read_fd_ = -1;
  int write_fd_ = -1;
  std::vector<Installed> installed_;
  std::terminate_handler old_terminate_ = nullptr;
};

// Ends the program as the signal does by default (status 128 + signo for a parent that
// reads only a number), once the run it told to end has put everything back.
[[noreturn]] void end_as_signalled(int signo);

}  // namespace console::tty
