#pragma once
// A helper thread that never takes the program's signals: their handlers expect them on
// the program's own thread. Each platform has its own (src/system/unix, src/system/win32).

#include <functional>
#include <thread>

namespace sys {

std::thread start_quiet_thread(std::function<void()> body);

}  // namespace sys
