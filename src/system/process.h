#pragma once
// The processes of this host, as far as the program asks about them: its own
// number, whether another one still runs (a folder it was building may be in use),
// and which descriptors a started program gets.
// Each platform has its own (src/system/unix, src/system/win32).

namespace sys::process {

long current_id();

// True only when no process of that number runs any more.
bool has_ended(long id);

// The descriptor is not handed to programs this one starts (until a hand-over asks for it).
void keep_from_children(int fd);

}  // namespace sys::process
