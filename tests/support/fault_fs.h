#pragma once
// A file system for tests that fails one chosen call: the N-th call of a kind (or of
// any kind) fails once or from then on, with an errno or as a short write. It also
// keeps every version of a file that the program wrote whole, so a test can tell an
// old or a new record from a torn one.
//
//   testing_support::FaultFileSystem fs;
//   fs.arm({testing_support::FsCall::Any, 17, EIO, /*persistent=*/false});
//   sys::ScopedFileSystem installed(fs);
//   ... run the program ...
//   fs.fired();   // whether call 17 came at all

#include <sys/types.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "system/sys_io.h"

namespace testing_support {

enum class FsCall {
  Open,  // open and mkstemp
  Close,
  Read,
  Write,
  Pread,
  Pwrite,
  Lseek,
  Fstat,
  Stat,
  Ftruncate,
  Fsync,
  Rename,
  Unlink,
  ListDir,
  Mkdir,
  Rmdir,
  Any,       // every call counts
  AnyWrite,  // write and pwrite count
};

// Name of a call kind, for messages.
const char* call_name(FsCall call);

struct Fault {
  FsCall call = FsCall::Any;  // the calls counted
  long nth = 0;               // 1-based; 0 arms nothing
  int error = 0;              // errno of the failure (ENOSPC for a short write's sequel)
  bool persistent = false;    // the N-th and every later counted call fail
  // A write moves half its bytes and reports the short count. Counts writes only.
  // Then: with `persistent` the disk is full from then on (every later write that
  // needs room fails with `error`; overwriting bytes in place still works); with
  // `next_fails` the write right after it fails once with `error`.
  bool short_write = false;
  bool next_fails = false;
};

// One text naming the fault, e.g. "pwrite #3 ENOSPC persistent" ("pwrite ENOSPC
// persistent" for the kind, with no N).
std::string describe(const Fault& fault);

class FaultFileSystem final : public sys::PassThroughFileSystem {
 public:
  FaultFileSystem();
  // Over another file system than the host's.
  explicit FaultFileSystem(sys::FileSystem& inner) : PassThroughFileSystem(inner) {}

  void arm(const Fault& fault);
  // Calls of a kind made so far.
  long calls(FsCall kind) const;
  bool fired() const { return fired_; }
  // Runs before every call once the fault has fired, or before every call at all (a
  // test watching the screen).
  void after_firing(std::function<void()> watcher, bool every_call = false) {
    watcher_ = std::move(watcher);
    watch_every_call_ = every_call;
  }
  // Every whole pwrite to a path (offset -> bytes, all versions), and every file
  // renamed into place (its contents, all versions). Keyed by host path.
  using Versions = std::map<off_t, std::set<std::string>>;
  const std::map<std::string, Versions>& record_writes() const { return record_writes_; }
  const std::map<std::string, std::set<std::string>>& replaced_files() const { return replaced_; }

  int open(const std::string& path, int flags, mode_t mode) override;
  int close(int fd) override;
  ssize_t read(int fd, void* buf, std::size_t count) override;
  ssize_t write(int fd, const void* buf, std::size_t count) override;
  ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override;
  ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override;
  off_t lseek(int fd, off_t offset, int whence) override;
  int fstat(int fd, struct stat* st) override;
  int stat(const std::string& path, struct stat* st) override;
  int ftruncate(int fd, off_t length) override;
  int fsync(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int list_dir(const std::string& path, std::vector<std::string>& names) override;
  int mkdir(const std::string& path, mode_t mode) override;
  int rmdir(const std::string& path) override;
  int mkstemp(std::string& path) override;
  int openat(const sys::Folder& dir, const std::string& name, int flags, mode_t mode) override;
  int fstatat(const sys::Folder& dir, const std::string& name, struct stat* st, int flags) override;
  int unlinkat(const sys::Folder& dir, const std::string& name, int flags) override;
  int mkdirat(const sys::Folder& dir, const std::string& name, mode_t mode) override;
  int renameat(const sys::Folder& from_dir, const std::string& from, const sys::Folder& to_dir,
               const std::string& to, unsigned flags) override;
  int list_dir_at(const sys::Folder& dir, std::vector<std::string>& names) override;

 private:
  // Counts the call; true when it must fail (errno is then set).
  bool fails(FsCall kind);
  // For a write: how many bytes it may move (count, half of it, or -1 to fail).
  // (offset -1: a write at the file position, which on these files always appends.)
  ssize_t write_budget(FsCall kind, int fd, std::size_t count, off_t offset);

  std::function<void()> watcher_;
  bool watch_every_call_ = false;
  Fault fault_;
  long counted_ = 0;
  bool fired_ = false;
  bool failing_ = false;  // a persistent fault has fired
  std::map<FsCall, long> calls_;
  std::map<int, std::string> paths_;  // open descriptors
  std::map<std::string, Versions> record_writes_;
  std::map<std::string, std::set<std::string>> replaced_;
};

}  // namespace testing_support
