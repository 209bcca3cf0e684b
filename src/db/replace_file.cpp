// Whole-file replacement through a flushed temporary copy and a rename.
#include "db/replace_file.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "db/file_limits.h"
#include "system/path_parts.h"
#include "system/process.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace db {
namespace {

// The new copy is the file's name with this and the process number.
constexpr std::string_view kCopyMark = ".new-";

// The rename is only durable once the directory itself is on disk.
int sync_directory(const std::string& path) {
  sys::UniqueFd dir(sys::open(sys::directory_of(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return errno;
  return sys::fsync(dir.get()) == 0 ? 0 : errno;
}

// The file a path names: a link is followed to the file it points to (a relative
// link from the link's own folder), so that the file is replaced and the link kept.
int resolve_links(const std::string& host_path, std::string& target) {
  target = host_path;
  for (int hops = 0; hops < 40; ++hops) {
    std::string to;
    if (sys::readlink(target, to) != 0) return errno == EINVAL || errno == ENOENT ? 0 : errno;
    target = to.starts_with('/') ? to : sys::directory_of(target) + "/" + to;
  }
  return ELOOP;
}

// Copies left by a run that was killed or could not remove its copy are removed, so
// they never pile up beside the file (a link among them is removed, not followed).
void remove_stale_copies(const std::string& host_path) {
  const std::string dir = sys::directory_of(host_path);
  const std::string prefix = sys::base_name(host_path) + std::string(kCopyMark);
  std::vector<std::string> names;
  if (sys::list_dir(dir, names) != 0) return;
  for (const std::string& name : names) {
    if (name.compare(0, prefix.size(), prefix) == 0) sys::unlink(dir + "/" + name);
  }
}

// Writes, flushes and closes the new copy, a file of its own and never a link.
int write_copy(const std::string& temp, std::string_view contents, mode_t mode) {
  sys::UniqueFd out(
      sys::open_file(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (out.get() < 0) return errno;
  sys::IoResult r = sys::write_all(out.get(), contents.data(), contents.size());
  if (r.error != 0) return r.error;
  if (sys::fsync(out.get()) != 0) return errno;
  return out.close_now();
}

}  // namespace

// New copy beside the file (beside the file a link points to), flush, rename over the
// old file, flush the directory.
int replace_file(const std::string& host_path, std::string_view contents) {
  std::string target;
  if (int err = resolve_links(host_path, target); err != 0) return err;
  mode_t mode = 0666;
  struct stat st {};
  if (sys::stat(target, &st) == 0) mode = st.st_mode & 07777;
  remove_stale_copies(target);
  std::string temp = target + std::string(kCopyMark) + std::to_string(sys::process::current_id());
  int err = write_copy(temp, contents, mode);
  if (err == 0 && sys::rename(temp, target) != 0) err = errno;
  if (err != 0) {
    sys::unlink(temp);
    return err;
  }
  return sync_directory(target);
}

int replace_own_file(const std::string& host_path, std::string_view contents) {
  const std::string copy = host_path + ".new";
  if (sys::unlink(copy) != 0 && errno != ENOENT) return errno;
  sys::UniqueFd out(
      sys::open_file(copy, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) return errno;
  sys::IoResult r = sys::write_all(out.get(), contents.data(), contents.size());
  if (r.error != 0) return r.error;
  if (sys::fsync(out.get()) != 0) return errno;
  if (int err = out.close_now(); err != 0) return err;
  if (sys::rename(copy, host_path) != 0) return errno;
  return sync_directory(host_path);
}

// The file's bytes; a missing file reads as empty, one larger than its format allows
// is refused (EOVERFLOW) before anything is read.
int read_whole_file(const std::string& host_path, std::string& contents) {
  contents.clear();
  sys::UniqueFd in(sys::open_file(host_path, O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return errno == ENOENT ? 0 : errno;
  struct stat st {};
  if (sys::fstat(in.get(), &st) != 0) return errno;
  if (static_cast<std::uint64_t>(st.st_size) > largest_file_size(sys::base_name(host_path)))
    return EOVERFLOW;
  contents.resize(static_cast<std::size_t>(st.st_size));
  sys::IoResult r = sys::pread_full(in.get(), contents.data(), contents.size(), 0);
  if (r.error != 0) return r.error;
  contents.resize(r.done);
  return 0;
}

}  // namespace db
