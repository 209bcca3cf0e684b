// Helper threads on Windows: console control events come on a thread of their own, so
// a plain thread takes nothing from the program's thread.

#include "console/quiet_thread.h"

namespace console {

std::thread start_quiet_thread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace console
