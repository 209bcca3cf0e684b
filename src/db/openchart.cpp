// OPENCHARTER: the charter record opened and the record counters taken from it.
#include "base/control.h"
#include "base/run_errors.h"
#include "db/charter.h"
#include "db/loadspec.h"
#include "db/records.h"
#include "db/specs.h"
#include "system/dos_path.h"
#include "system/files.h"
#include "system/sys_io.h"

namespace db {
namespace {

using namespace field;

int integer(const state::SharedState& s, int f) { return s.image[state::CHARTER][f].integer; }

// Until the charter record has been read, its channel is closed again on the way out:
// counters saved later from an image that was never read would blank the real ones.
class UnreadCharter {
 public:
  explicit UnreadCharter(state::SharedState& s) : s_(s) {}
  ~UnreadCharter() {
    state::Channel& ch = s_.channels[state::CHARTER + 1];
    if (read_ || ch.fd < 0) return;
    sys::close(ch.fd);
    ch = state::Channel{};
  }
  UnreadCharter(const UnreadCharter&) = delete;
  UnreadCharter& operator=(const UnreadCharter&) = delete;
  void read() { read_ = true; }

 private:
  state::SharedState& s_;
  bool read_ = false;
};

}  // namespace

// Without a charter there is nothing to work on; the caller knows where to get one.
bool OPENCHARTER(state::SharedState& s) {
  s.current_path = s.data_dir + "CHARTER.DBR";
  if (sys::FILEEXISTS(s.current_path) == 0) return false;
  s.file = state::CHARTER;
  UnreadCharter unread(s);
  LOADSPEC(s, state::CHARTER, s.data_dir);
  s.entry_length[state::CHARTER] = s.cur_entry_length;
  s.record_number = 1;
  s.channel = 1;
  // A charter file without a whole record has no counters to work with or to save.
  if (record_count(s, 1) < 1) throw base::RuntimeError{base::kErrInputPastEnd};
  GETREC(s, 1, state::CHARTER, 1);
  unread.read();

  auto& c = s.counters;
  c[state::CHARTER] = {1, 1, c[state::CHARTER].ix, 1};
  c[state::PLAYER].nt = integer(s, kCharterNtPl);
  c[state::PLAYER].nx = integer(s, kCharterNxPl);
  c[state::ADULTS].nt = integer(s, kCharterNtAd);
  c[state::ADULTS].nx = integer(s, kCharterNxAd);
  c[state::TEAMS].nt = integer(s, kCharterNtTm);
  c[state::TEAMS].nx = integer(s, kCharterNxTm);
  c[state::LEAGUE].nt = integer(s, kCharterNtLg);
  c[state::LEAGUE].nx = integer(s, kCharterNxLg);
  c[state::SPONSORS].nt = integer(s, kCharterNtSp);
  c[state::SPONSORS].nx = integer(s, kCharterNxSp);
  c[state::PLAYER].ix = integer(s, kCharterIxPl);
  c[state::ADULTS].ix = integer(s, kCharterIxLg);
  s.age_cutoff = s.image[state::CHARTER][kCharterAgeCutoff].raw;
  s.charter_name = s.image[state::CHARTER][kCharterName].raw;

  for (int f = state::LEAGUE; f < state::kFileCount; ++f) {
    if (c[f].nx == 0) c[f].nx = 2;
  }
  if (c[state::PLAYER].ix == 0) c[state::PLAYER].ix = 1;
  if (c[state::ADULTS].ix == 0) c[state::ADULTS].ix = 1;

  c[state::SPONSORS].mx = integer(s, kCharterMxSp);
  c[state::PLAYER].mx = integer(s, kCharterMxPl);
  c[state::ADULTS].mx = integer(s, kCharterMxAd);
  c[state::TEAMS].mx = integer(s, kCharterMxTm);
  c[state::LEAGUE].mx = 16;
  return true;
}

}  // namespace db
