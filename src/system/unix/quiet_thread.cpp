// Helper threads on Unix: every signal blocked while the thread starts, so it inherits
// a mask that keeps them all for the program's thread.

#include "system/quiet_thread.h"

#include <pthread.h>

#include <csignal>

namespace sys {

std::thread start_quiet_thread(std::function<void()> body) {
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::thread thread(std::move(body));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return thread;
}

}  // namespace sys
