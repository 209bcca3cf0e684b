// Whole-file replacement through a flushed temporary copy and a rename.
#include "db/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "console/sys_io.h"

namespace db {
namespace {

namespace sys = console::sys;

// The new copy is the file's name with this and the process number.
constexpr std::string_view kCopyMark = ".new-";

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is only durable once the directory itself is on disk.
int sync_directory(const std::string& path) {
  sys::UniqueFd dir(sys::open(directory_of(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return errno;
  return sys::fsync(dir.get()) == 0 ? 0 : errno;
}

std::string name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies left by a run that was killed or could not remove its copy are removed, so
// they never pile up beside the file.
void remove_stale_copies(const std::string& host_path) {
  const std::string dir = directory_of(host_path);
  const std::string prefix = name_of(host_path) + std::string(kCopyMark);
  std::vector<std::string> names;
  if (sys::list_dir(dir, names) != 0) return;
  for (const std::string& name : names) {
    if (name.compare(0, prefix.size(), prefix) == 0) sys::unlink(dir + "/" + name);
  }
}

// Writes, flushes and closes the new copy.
int write_copy(const std::string& temp, std::string_view contents, mode_t mode) {
  sys::UniqueFd out(sys::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (out.get() < 0) return errno;
  sys::IoResult r = sys::write_all(out.get(), contents.data(), contents.size());
  if (r.error != 0) return r.error;
  if (sys::fsync(out.get()) != 0) return errno;
  return out.close_now();
}

}  // namespace

// New copy, flush, rename over the old file, flush the directory.
int replace_file(const std::string& host_path, std::string_view contents) {
  mode_t mode = 0666;
  struct stat st{};
  if (sys::stat(host_path, &st) == 0) mode = st.st_mode & 07777;
  remove_stale_copies(host_path);
  std::string temp = host_path + std::string(kCopyMark) + std::to_string(::getpid());
  int err = write_copy(temp, contents, mode);
  if (err == 0 && sys::rename(temp, host_path) != 0) err = errno;
  if (err != 0) {
    sys::unlink(temp);
    return err;
  }
  return sync_directory(host_path);
}

// The file's bytes; a missing file reads as empty.
int read_whole_file(const std::string& host_path, std::string& contents) {
  contents.clear();
  sys::UniqueFd in(sys::open(host_path, O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return errno == ENOENT ? 0 : errno;
  struct stat st{};
  if (sys::fstat(in.get(), &st) != 0) return errno;
  contents.resize(static_cast<std::size_t>(st.st_size));
  sys::IoResult r = sys::pread_full(in.get(), contents.data(), contents.size(), 0);
  if (r.error != 0) return r.error;
  contents.resize(r.done);
  return 0;
}

}  // namespace db
