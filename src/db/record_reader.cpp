// Reading records of a data folder, read only.
#include "db/record_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "db/records.h"
#include "db/specs.h"
#include "system/dos_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace db {
namespace {

// The charter's next-record number field of each file.
constexpr int kNextRecordField[state::kFileCount] = {0,
                                                     field::kCharterNxLg,
                                                     field::kCharterNxTm,
                                                     field::kCharterNxAd,
                                                     field::kCharterNxPl,
                                                     field::kCharterNxSp};

}  // namespace

struct RecordReader::Opened {
  Opened(int descriptor, int record_length) : fd(descriptor), length(record_length) {}
  sys::UniqueFd fd;
  int length = 0;
  int places = 0;
};

RecordReader::RecordReader(std::string data_dir) : data_dir_(std::move(data_dir)) {}
// Defined here because the header only declares Opened, and unique_ptr needs the complete type to
// delete it.
RecordReader::~RecordReader() = default;

std::string RecordReader::path(int file) const {
  return sys::host_path(data_dir_ + "/" + std::string(file_name(file)) + ".DBR");
}

std::string RecordReader::open(int file) {
  // The charter goes first, as the next-record numbers of the other files come from it; the call
  // for the charter itself skips this step.
  if (file != state::CHARTER) {
    if (std::string why = open(state::CHARTER); !why.empty()) return why;
  }
  // A file already held keeps its descriptor and the size taken when it was opened.
  if (files_[file] != nullptr) return "";
  const std::string where = path(file);
  auto opened = std::make_unique<Opened>(sys::open_file(where, O_RDONLY | O_CLOEXEC),
                                         record_length(file));
  if (opened->fd.get() < 0) return "cannot open " + where + ": " + sys::open_error_text(errno);
  struct stat st {};
  if (sys::fstat(opened->fd.get(), &st) != 0)
    return "cannot read " + where + ": " + std::strerror(errno);
  // The division drops a partial record at the end: 250 bytes at length 100 make 2 places.
  opened->places = static_cast<int>(st.st_size / opened->length);
  // Stored before the charter is read, because places() and read() below reach the file through
  // files_.
  files_[file] = std::move(opened);
  if (file == state::CHARTER) {
    if (places(state::CHARTER) < 1) return where + " holds no charter record";
    const std::string bytes = read(state::CHARTER, 1);
    if (bytes.empty()) return "cannot read " + where + ": " + std::strerror(errno);
    state::RecordImage image{};
    unpack_record(make_spec(state::CHARTER, 0), bytes, image);
    for (int f = state::LEAGUE; f < state::kFileCount; ++f) {
      const int nx = image[static_cast<std::size_t>(kNextRecordField[f])].integer;
      // Place 1 holds no data, so 2 is the lowest next-record number and means a file with no data
      // records yet.
      next_[f] = nx == 0 ? 2 : nx;
    }
  }
  return "";
}

int RecordReader::places(int file) const { return files_[file]->places; }

int RecordReader::next_record(int file) const { return next_[file]; }

std::string RecordReader::read(int file, int place) const {
  // The file must have been opened, or this pointer is null.
  const Opened& f = *files_[file];
  std::string bytes(static_cast<std::size_t>(f.length), ' ');
  const off_t at = static_cast<off_t>(place - 1) * f.length;
  const sys::IoResult r = sys::pread_full(f.fd.get(), bytes.data(), bytes.size(), at);
  // A short read counts as a failure, since the blanks left in the buffer could pass for data or a
  // deleted mark. It sets no errno of its own, so EIO gives callers a reason to print.
  if (r.error != 0 || r.done != bytes.size()) {
    errno = r.error != 0 ? r.error : EIO;
    return "";
  }
  return bytes;
}

std::string RecordReader::not_live(int file, int record) const {
  const std::string name(file_name(file));
  if (file == state::CHARTER) return record == 0 ? "" : "the charter has only its record 0";
  if (record < 1) return "record 0 is the file's first record and holds no data";
  // Screen numbers run one behind places: record 41 is place 42.
  const int place = record + 1;
  // The next-record number is the first place not in use, while places() is the last whole one,
  // hence >= against >. With next 10 and 12 places, record 9 is place 10 and refused, and the last
  // record named is min(9, 12) - 1 = 8.
  if (place >= next_record(file) || place > places(file)) {
    return "past the last record of " + name + " (record " +
           std::to_string(std::min(next_record(file) - 1, places(file)) - 1) + ")";
  }
  const std::string bytes = read(file, place);
  if (bytes.empty()) return "cannot read " + path(file) + ": " + std::strerror(errno);
  if (is_deleted(bytes)) return "deleted";
  return "";
}

}  // namespace db
