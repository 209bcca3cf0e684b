#pragma once
// The processes of this host, as far as the program asks about them: its own
// number, and whether another one still runs (a folder it was building may be in use).
// Each platform has its own (src/console/unix, src/console/win32).

namespace console::process {

long current_id();

// True only when no process of that number runs any more.
bool has_ended(long id);

}  // namespace console::process
