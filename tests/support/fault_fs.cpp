// The fault-injecting file system of the reliability tests.
#include "support/fault_fs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "system/sys_flags.h"

namespace testing_support {
namespace {

// Wraps another file system and makes a chosen call fail, so that a test can break a program's
// file work at an exact point. Arming a fault restarts its count; after that the overrides pass
// their kind through fails, or through write_budget for the two writes, and, except for close,
// reach the inner file system only if the call may go on. Open descriptors are remembered with
// their paths, which lets pwrite file its whole writes under a path. Rename keeps the contents of
// the files it moves, and a test can read both records afterwards.
bool is_write(FsCall kind) { return kind == FsCall::Write || kind == FsCall::Pwrite; }

// Any and AnyWrite are meant for the armed side only: the overrides count under concrete kinds, so
// calls(FsCall::Any) stays 0.
bool counts(FsCall armed, FsCall kind) {
  if (armed == FsCall::Any) return true;
  if (armed == FsCall::AnyWrite) return is_write(kind);
  return armed == kind;
}

// Reads past the fault layer with the standard library, so using it inside rename adds no counted
// call. A folder or a missing path gives an empty string, and the error_code keeps the check from
// throwing.
std::string whole_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return "";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

const char* call_name(FsCall call) {
  switch (call) {
    case FsCall::Open: return "open";
    case FsCall::Close: return "close";
    case FsCall::Read: return "read";
    case FsCall::Write: return "write";
    case FsCall::Pread: return "pread";
    case FsCall::Pwrite: return "pwrite";
    case FsCall::Lseek: return "lseek";
    case FsCall::Fstat: return "fstat";
    case FsCall::Stat: return "stat";
    case FsCall::Ftruncate: return "ftruncate";
    case FsCall::Fsync: return "fsync";
    case FsCall::Rename: return "rename";
    case FsCall::Unlink: return "unlink";
    case FsCall::ListDir: return "list_dir";
    case FsCall::Mkdir: return "mkdir";
    case FsCall::Rmdir: return "rmdir";
    case FsCall::Any: return "call";
    case FsCall::AnyWrite: return "write call";
  }
  return "?";
}

// The errno's symbolic name where the C library has one, else its number.
std::string error_name(int err) {
#if defined(_WIN32)
  return "errno " + std::to_string(err);
#else
  return strerrorname_np(err);
#endif
}

// The parts come in a fixed order and unset ones are left out: a short Write with nth 2 and ENOSPC
// gives "write #2 short ENOSPC".
std::string describe(const Fault& fault) {
  std::string text = call_name(fault.call);
  if (fault.nth != 0) text += " #" + std::to_string(fault.nth);
  if (fault.short_write) text += " short";
  if (fault.error != 0) text += " " + error_name(fault.error);
  if (fault.persistent) text += " persistent";
  return text;
}

FaultFileSystem::FaultFileSystem() : PassThroughFileSystem(sys::real_file_system()) {}

// Only the fault's own state starts over; the totals in calls_ and the recorded versions stay.
// With ten calls already made, nth = 3 under Any therefore hits the thirteenth call overall.
void FaultFileSystem::arm(const Fault& fault) {
  fault_ = fault;
  counted_ = 0;
  fired_ = false;
  failing_ = false;
}

// Failed calls are in the total too, as counting comes before the decision to fail.
long FaultFileSystem::calls(FsCall kind) const {
  auto it = calls_.find(kind);
  return it == calls_.end() ? 0 : it->second;
}

bool FaultFileSystem::fails(FsCall kind) {
  // The watcher runs before this call is counted, and first on the call after the one that fired.
  // It must not use this file system itself, since that would enter here again without end.
  if ((fired_ || watch_every_call_) && watcher_) watcher_();
  ++calls_[kind];
  if (fault_.nth <= 0 || !counts(fault_.call, kind)) return false;
  ++counted_;
  // With nth = 2, the second counted call hits by number. The third hits only through failing_,
  // which a persistent fault sets below.
  bool hit = counted_ == fault_.nth || failing_;
  if (counted_ == fault_.nth) {
    fired_ = true;
    failing_ = fault_.persistent;
  }
  // Set last, so that nothing the watcher did can replace the errno the caller sees.
  if (hit) errno = fault_.error;
  return hit;
}

ssize_t FaultFileSystem::write_budget(FsCall kind, int fd, std::size_t count, off_t offset) {
  // Without a short write, a write is all or nothing and follows the same path as the other calls.
  if (!fault_.short_write) return fails(kind) ? -1 : static_cast<ssize_t>(count);
  if ((fired_ || watch_every_call_) && watcher_) watcher_();
  ++calls_[kind];
  if (fault_.nth <= 0 || !counts(fault_.call, kind)) return static_cast<ssize_t>(count);
  ++counted_;
  if (failing_) {
    // A full disk still takes bytes that lie inside the file. In a file of 4096 bytes, 512 bytes
    // at 3584 end at 4096 and go through, while 512 at 4096 would end at 4608 and fail. Appends,
    // which come with offset -1, and a failed fstat count as needing room.
    bool needs_room = true;
    if (fault_.persistent && offset >= 0) {
      struct stat st {};
      // Asks the inner file system, so this check is neither counted nor failed as a call of the
      // program.
      needs_room = inner().fstat(fd, &st) != 0 || offset + static_cast<off_t>(count) > st.st_size;
    }
    if (needs_room || fault_.next_fails) {
      // A next_fails fault ends here after its one failure; a persistent one stays on.
      failing_ = fault_.persistent;
      errno = fault_.error;
      return -1;
    }
    return static_cast<ssize_t>(count);
  }
  if (counted_ != fault_.nth) return static_cast<ssize_t>(count);
  fired_ = true;
  failing_ = fault_.persistent || fault_.next_fails;
  // Rounds down: 5 bytes become 2, and a write of a single byte moves none and reports 0.
  return static_cast<ssize_t>(count / 2);
}

int FaultFileSystem::open(const std::string& path, int flags, mode_t mode) {
  if (fails(FsCall::Open)) return -1;
  int fd = inner().open(path, flags, mode);
  if (fd >= 0) paths_[fd] = path;
  return fd;
}

int FaultFileSystem::close(int fd) {
  // Forgotten before the outcome is known, because the descriptor is released either way and its
  // number may soon stand for another file.
  paths_.erase(fd);
  if (fails(FsCall::Close)) {
    // A failed close has still released the descriptor on this host.
    inner().close(fd);
    return -1;
  }
  return inner().close(fd);
}

ssize_t FaultFileSystem::read(int fd, void* buf, std::size_t count) {
  if (fails(FsCall::Read)) return -1;
  return inner().read(fd, buf, count);
}

ssize_t FaultFileSystem::write(int fd, const void* buf, std::size_t count) {
  ssize_t budget = write_budget(FsCall::Write, fd, count, -1);
  if (budget < 0) return -1;
  return inner().write(fd, buf, static_cast<std::size_t>(budget));
}

ssize_t FaultFileSystem::pread(int fd, void* buf, std::size_t count, off_t offset) {
  if (fails(FsCall::Pread)) return -1;
  return inner().pread(fd, buf, count, offset);
}

ssize_t FaultFileSystem::pwrite(int fd, const void* buf, std::size_t count, off_t offset) {
  ssize_t budget = write_budget(FsCall::Pwrite, fd, count, offset);
  if (budget < 0) return -1;
  ssize_t n = inner().pwrite(fd, buf, static_cast<std::size_t>(budget), offset);
  // Only a write that moved all its bytes becomes a version; a halved one would otherwise make a
  // torn record look valid.
  if (n == static_cast<ssize_t>(count) && paths_.count(fd) != 0) {
    record_writes_[paths_[fd]][offset].insert(std::string(static_cast<const char*>(buf), count));
  }
  return n;
}

off_t FaultFileSystem::lseek(int fd, off_t offset, int whence) {
  if (fails(FsCall::Lseek)) return -1;
  return inner().lseek(fd, offset, whence);
}

int FaultFileSystem::fstat(int fd, struct stat* st) {
  if (fails(FsCall::Fstat)) return -1;
  return inner().fstat(fd, st);
}

int FaultFileSystem::stat(const std::string& path, struct stat* st) {
  if (fails(FsCall::Stat)) return -1;
  return inner().stat(path, st);
}

int FaultFileSystem::ftruncate(int fd, off_t length) {
  if (fails(FsCall::Ftruncate)) return -1;
  return inner().ftruncate(fd, length);
}

int FaultFileSystem::fsync(int fd) {
  if (fails(FsCall::Fsync)) return -1;
  return inner().fsync(fd);
}

int FaultFileSystem::rename(const std::string& from, const std::string& to) {
  if (fails(FsCall::Rename)) return -1;
  std::error_code ec;
  const bool file = std::filesystem::is_regular_file(from, ec);
  // Must be read before the rename, after which the old name no longer leads to the file. The
  // contents are kept only if the rename succeeds and the source was a regular file, not a folder.
  std::string contents = whole_file(from);
  int rc = inner().rename(from, to);
  if (rc == 0 && file) replaced_[to].insert(std::move(contents));
  return rc;
}

int FaultFileSystem::unlink(const std::string& path) {
  if (fails(FsCall::Unlink)) return -1;
  return inner().unlink(path);
}

int FaultFileSystem::list_dir(const std::string& path, std::vector<std::string>& names) {
  if (fails(FsCall::ListDir)) return -1;
  return inner().list_dir(path, names);
}

int FaultFileSystem::mkdir(const std::string& path, mode_t mode) {
  if (fails(FsCall::Mkdir)) return -1;
  return inner().mkdir(path, mode);
}

int FaultFileSystem::rmdir(const std::string& path) {
  if (fails(FsCall::Rmdir)) return -1;
  return inner().rmdir(path);
}

int FaultFileSystem::mkstemp(std::string& path) {
  if (fails(FsCall::Open)) return -1;
  const int fd = inner().mkstemp(path);
  // The path is taken after the inner call, which receives the string by reference and can put the
  // final name in it.
  if (fd >= 0) paths_[fd] = path;
  return fd;
}

// The calls inside a folder count as their path-named kinds.
int FaultFileSystem::openat(const sys::Folder& dir, const std::string& name, int flags,
                            mode_t mode) {
  if (fails(FsCall::Open)) return -1;
  int fd = inner().openat(dir, name, flags, mode);
  // Stored as a full path, so that writes through this descriptor are filed under the same sort of
  // key as those from open.
  if (fd >= 0) paths_[fd] = dir.path_of(name);
  return fd;
}

int FaultFileSystem::fstatat(const sys::Folder& dir, const std::string& name, struct stat* st,
                             int flags) {
  if (fails(FsCall::Stat)) return -1;
  return inner().fstatat(dir, name, st, flags);
}

int FaultFileSystem::unlinkat(const sys::Folder& dir, const std::string& name, int flags) {
  // One call removes both files and folders, so the flag decides which kind is counted.
  if (fails((flags & AT_REMOVEDIR) != 0 ? FsCall::Rmdir : FsCall::Unlink)) return -1;
  return inner().unlinkat(dir, name, flags);
}

int FaultFileSystem::mkdirat(const sys::Folder& dir, const std::string& name, mode_t mode) {
  if (fails(FsCall::Mkdir)) return -1;
  return inner().mkdirat(dir, name, mode);
}

int FaultFileSystem::renameat(const sys::Folder& from_dir, const std::string& from,
                              const sys::Folder& to_dir, const std::string& to, unsigned flags) {
  if (fails(FsCall::Rename)) return -1;
  return inner().renameat(from_dir, from, to_dir, to, flags);
}

int FaultFileSystem::list_dir_at(const sys::Folder& dir, std::vector<std::string>& names) {
  if (fails(FsCall::ListDir)) return -1;
  return inner().list_dir_at(dir, names);
}

}  // namespace testing_support
