// READINDEX and WRITEINDEX: the index file moved as one block between disk and buffer.
#include <algorithm>
#include <cstdint>

#include "db/index.h"
#include "db/replace_file.h"
#include "system/dos_path.h"
#include "system/files.h"

namespace db {
namespace {

constexpr std::int64_t kIndexMax = 65000;

// An open index file, closed when the owner goes.
class IndexFile {
 public:
  IndexFile(const std::string& host, int access) { sys::FOPEN(host, access, 0, handle_, error_); }
  ~IndexFile() {
    if (error_ == 0) sys::FCLOSE(handle_);
  }
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;
  int error() const { return error_; }
  int handle() const { return handle_; }

 private:
  int handle_ = -1;
  int error_ = 0;
};

std::int64_t transfer_size(int entry_length, int entry_count) {
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(entry_length) * entry_count);
}

}  // namespace

// The first entry_count entries of the index file into the buffer.
int READINDEX(const std::string& path, std::vector<std::uint8_t>& buffer, int entry_length,
              int entry_count) {
  IndexFile file(sys::host_path(path), sys::kAccessRead);
  if (file.error() != 0) return file.error();
  std::int64_t bytes = transfer_size(entry_length, entry_count);
  if (bytes > kIndexMax) return kIndexTooBig;
  if (buffer.size() < static_cast<std::size_t>(bytes))
    buffer.resize(static_cast<std::size_t>(bytes));
  int done = 0;
  int error = 0;
  if (bytes > 0) {
    sys::FREAD(file.handle(), std::span(buffer).first(static_cast<std::size_t>(bytes)), done,
               error);
  }
  return error;
}

// The buffer's entries over the start of the index file; the bytes after them stay.
// The file is replaced whole, so an interrupted write never leaves half an index.
int WRITEINDEX(const std::string& path, std::span<const std::uint8_t> buffer, int entry_length,
               int entry_count) {
  std::string host = sys::host_path(path);
  {
    // The index is only ever overwritten, never created: a missing file is an error.
    IndexFile file(host, sys::kAccessWrite);
    if (file.error() != 0) return file.error();
  }
  std::int64_t bytes = transfer_size(entry_length, entry_count);
  if (bytes > kIndexMax) return kIndexTooBig;
  if (buffer.size() < static_cast<std::size_t>(bytes)) return sys::kFileShort;
  std::string contents;
  if (int err = read_whole_file(host, contents); err != 0) return sys::file_error_for_errno(err);
  if (contents.size() < static_cast<std::size_t>(bytes))
    contents.resize(static_cast<std::size_t>(bytes));
  std::copy_n(buffer.begin(), bytes, contents.begin());
  if (int err = replace_file(host, contents); err != 0) return sys::file_error_for_errno(err);
  return sys::kFileOk;
}

}  // namespace db
