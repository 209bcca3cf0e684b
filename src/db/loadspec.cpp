// LOADSPEC: one file's specification into the shared state, its record file opened.
#include "db/loadspec.h"
#include "system/sys_flags.h"

#include <cerrno>

#include "base/control.h"
#include "console/screen.h"
#include "db/records.h"
#include "db/specs.h"
#include "system/dos_path.h"
#include "system/files.h"
#include "system/sys_io.h"

namespace db {
namespace {

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.insert(0, width - out.size(), ' ');
  return out;
}

// The record file stays open across a hand-over, so it is not closed on exec.
void open_record_file(state::SharedState& s, int file, const std::string& path) {
  int channel = file + 1;
  if (s.channels[channel].fd >= 0) {
    sys::close(s.channels[channel].fd);
    s.channels[channel] = state::Channel{};
  }
  int fd = sys::open_file(sys::host_path(path), O_RDWR | O_CREAT, 0666);
  if (fd < 0) throw base::RuntimeError{sys::runtime_error_for_errno(errno), path};
  s.channels[channel] = {fd, s.specs[file].record_length};
}

}  // namespace

// Specification, record file and record 1 of one file.
void LOADSPEC(state::SharedState& s, int file, const std::string& dir) {
  const FileTable& table = file_table(file);
  s.file_name = std::string(table.name);
  s.cur_entry_length = table.entry_length;
  s.entry_length[file] = table.entry_length;
  console::SCRWRITE(right_aligned(table.name, 9) + " file spec loading ...", 25, 5, s.attr.normal);

  // A capacity taken from the charter record stays; 0 takes the table's default.
  s.specs[file] = make_spec(file, s.counters[file].mx);
  s.counters[file].mx = s.specs[file].max_records;

  s.current_path = dir + s.file_name + ".DBR";
  open_record_file(s, file, s.current_path);
  s.channel = file + 1;
  GETREC(s, s.channel, file, 1);
}

}  // namespace db
