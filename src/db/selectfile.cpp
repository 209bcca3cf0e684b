// SELECTFILE: the current file made current, its index loaded into the index buffer.
#include <algorithm>

#include "db/index.h"
#include "db/specs.h"

namespace db {
namespace {

constexpr long kIndexMax = 65000;

}  // namespace

// Name, channel, counters, entry length and capacity of the current file.
void make_current(state::SharedState& s) {
  int f = s.file;
  check_file_number(f);
  long size = static_cast<long>(s.counters[f].mx) * s.entry_length[f];
  s.index_buffer.assign(static_cast<std::size_t>(std::clamp(size, 0L, kIndexMax)), 0);

  s.file_name = std::string(file_name(f));
  if (f == state::CHARTER) {
    s.cur_nt = 1;
    s.cur_nx = 1;
  } else {
    s.cur_nt = s.counters[f].nt;
    s.cur_nx = s.counters[f].nx;
  }
  // The index order of these two files is kept in the charter record.
  if (f == state::ADULTS || f == state::PLAYER) {
    int order_field = f == state::ADULTS ? field::kCharterIxLg : field::kCharterIxPl;
    s.counters[f].ix = s.image[state::CHARTER][order_field].integer;
    s.cur_index_order = s.counters[f].ix;
  }
  s.channel = f + 1;
  s.file_error = 0;
  s.cur_entry_length = s.entry_length[f];
  s.cur_max_records = s.counters[f].mx;
}

// The current file made current and its index loaded.
void SELECTFILE(state::SharedState& s) {
  make_current(s);
  std::string path = s.data_dir + s.file_name + ".DBI";
  s.file_error = READINDEX(path, s.index_buffer, s.cur_entry_length, s.cur_max_records);
  CHECKFILEERR(s, path);
}

}  // namespace db
