#pragma once
// The system's print spooler: its default destination, and raw jobs sent to it.
// Each platform has its own (src/print/unix, src/print/win32).

#include <string>

namespace print::spooler {

// Whether the default destination exists, is not stopped (paused, offline, in error)
// and takes jobs.
bool default_ready();

// Sends the bytes to the default destination as one raw job: 0, or the run-time
// error number of the failure (68 device unavailable: no destination; 25 device
// fault: the job was not taken).
int send_raw(const std::string& bytes);

}  // namespace print::spooler
