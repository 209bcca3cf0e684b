#pragma once
// A file system for tests that keeps a list of every operation a run makes inside one
// folder, with its bytes: what a power cut could take away again. Calls pass on to the
// file system underneath unchanged; only the list is added.
//
//   reliability::RecordingFileSystem recorder(run_dir);
//   ... run the job with the recorder as the host's file system ...
//   recorder.recording().ops;   // create, write, flush, rename ... in the order made

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "system/sys_io.h"

namespace reliability {

// One operation on the folder. Paths are relative to the folder, with "/" between
// names ("BACKUP/20270102_090000_reindex/MANIFEST"); "" is the folder itself. Files are
// named by a number of their own, since a rename moves the file and not its bytes.
struct FsOp {
  enum class Kind {
    Create,       // path, file: a new empty file under that name
    Write,        // file, offset, bytes
    Truncate,     // file, offset: the new length
    FlushFile,    // file
    FlushFolder,  // path
    Rename,       // path -> to (a file or a folder)
    Unlink,       // path
    Mkdir,        // path
    Rmdir,        // path
  };
  Kind kind = Kind::Write;
  int file = -1;
  std::string path;
  std::string to;
  off_t offset = 0;
  std::string bytes;
};

// An operation of a kind on a file or a path.
FsOp op_of(FsOp::Kind kind, int file, std::string path = {}, std::string to = {});

// A recorded run: its operations, and which file number each file that was there
// before the run got (a file the run never opened keeps no number).
struct Recording {
  std::vector<FsOp> ops;
  std::map<std::string, int> initial;  // path -> file
};

// The folder a path names: "" for one at the top.
std::string folder_of(const std::string& path);

// The name a file had when it was made, or when the run first opened it.
std::string file_name(const Recording& recording, int file);

// One line for an operation, for a failing crash state ("write PLAYER.DBR 842+421").
std::string describe(const FsOp& op, const Recording& recording);

class RecordingFileSystem final : public sys::PassThroughFileSystem {
 public:
  // Records what is done inside `root` (a host path) over the host's file system, or
  // over another one.
  explicit RecordingFileSystem(const std::string& root);
  RecordingFileSystem(const std::string& root, sys::FileSystem& inner);

  const Recording& recording() const { return recording_; }

  int open(const std::string& path, int flags, mode_t mode) override;
  int close(int fd) override;
  ssize_t write(int fd, const void* buf, std::size_t count) override;
  ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override;
  int ftruncate(int fd, off_t length) override;
  int fsync(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int mkdir(const std::string& path, mode_t mode) override;
  int rmdir(const std::string& path) override;
  int mkstemp(std::string& path) override;
  int openat(const sys::Folder& dir, const std::string& name, int flags, mode_t mode) override;
  int unlinkat(const sys::Folder& dir, const std::string& name, int flags) override;
  int mkdirat(const sys::Folder& dir, const std::string& name, mode_t mode) override;
  int renameat(const sys::Folder& from_dir, const std::string& from, const sys::Folder& to_dir,
               const std::string& to, unsigned flags) override;

 private:
  // What a descriptor is open on: a file by its number, or a folder by its path.
  struct Open {
    int file = -1;
    std::string folder;
    bool append = false;
  };

  // What the descriptor is open on; end() when on nothing inside the root.
  std::map<int, Open>::iterator known(int fd);
  // The path inside the root; none for one outside it.
  std::optional<std::string> inside(const std::string& host_path) const;
  // The file number of a path, given one when it has none yet.
  int file_at(const std::string& path);
  // What an open that worked made, and what its descriptor is on.
  int opened(int fd, const std::optional<std::string>& path, int flags, bool existed);
  void renamed(const std::string& from, const std::string& to);
  void removed(const std::string& path, bool folder);
  void written(int fd, const void* buf, ssize_t done, off_t offset);

  std::string root_;
  Recording recording_;
  std::map<std::string, int> names_;  // path -> file, as the run sees them now
  std::map<int, Open> open_;
  int next_file_ = 0;
};

}  // namespace reliability
