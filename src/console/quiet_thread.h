#pragma once
// A helper thread that never takes the program's signals: their handlers expect them on
// the program's own thread. Each platform has its own (src/console/unix, src/console/win32).

#include <functional>
#include <thread>

namespace console {

std::thread start_quiet_thread(std::function<void()> body);

}  // namespace console
