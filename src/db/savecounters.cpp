// SAVECOUNTERS: the record counters written into the charter record.
#include <cerrno>

#include "base/control.h"
#include "db/charter.h"
#include "db/records.h"
#include "db/specs.h"
#include "system/files.h"
#include "system/sys_io.h"

namespace db {

using namespace field;

// The charter record carries every file's counters and capacity.
void SAVECOUNTERS(state::SharedState& s) {
  auto& image = s.image[state::CHARTER];
  const auto& c = s.counters;
  auto put = [&image](int f, int value) { image[f].integer = value; };
  put(kCharterNtPl, c[state::PLAYER].nt);
  put(kCharterNxPl, c[state::PLAYER].nx);
  put(kCharterNtAd, c[state::ADULTS].nt);
  put(kCharterNxAd, c[state::ADULTS].nx);
  put(kCharterNtTm, c[state::TEAMS].nt);
  put(kCharterNxTm, c[state::TEAMS].nx);
  put(kCharterNtLg, c[state::LEAGUE].nt);
  put(kCharterNxLg, c[state::LEAGUE].nx);
  put(kCharterIxPl, c[state::PLAYER].ix);
  put(kCharterIxLg, c[state::ADULTS].ix);
  put(kCharterNtSp, c[state::SPONSORS].nt);
  put(kCharterNxSp, c[state::SPONSORS].nx);
  put(kCharterMxSp, c[state::SPONSORS].mx);
  put(kCharterMxPl, c[state::PLAYER].mx);
  put(kCharterMxAd, c[state::ADULTS].mx);
  put(kCharterMxTm, c[state::TEAMS].mx);
  s.record_number = 1;
  PUTREC(s, 1, state::CHARTER, 1);
  // Every program of the suite starts from these counters: on disk before anything goes on.
  if (sys::fsync(s.channels[1].fd) != 0) {
    throw base::RuntimeError{sys::runtime_error_for_errno(errno),
                             s.data_dir + std::string(file_name(state::CHARTER)) + ".DBR"};
  }
}

}  // namespace db
