// Helper threads on Windows: console control events come on a thread of their own, so
// a plain thread takes nothing from the program's thread.

#include "system/quiet_thread.h"

namespace sys {

std::thread start_quiet_thread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace sys
