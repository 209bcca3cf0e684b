#pragma once
// The record files of a state as a calling program leaves them for the next one: on
// descriptors that survive an exec.

#include <fcntl.h>
#include <unistd.h>

#include "state/shared_state.h"

namespace e2e {

inline void keep_record_files_for_exec(state::SharedState& s) {
  for (int c = 1; c <= state::kFileCount; ++c) {
    const int inherited = fcntl(s.channels[c].fd, F_DUPFD, 20);  // without close-on-exec
    close(s.channels[c].fd);
    s.channels[c].fd = inherited;
  }
}

}  // namespace e2e
