// The recording file system of the crash-state tests.
#include "recording_fs.h"

#include <filesystem>

#include "system/sys_flags.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

// Relative paths are taken against the working folder at the time of the call, which a run may
// change. Everything is resolved by text alone, so symbolic links are not followed and the path
// need not exist; if no absolute path can be made, the path is used as it was given.
fs::path normal(const std::string& host_path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(host_path), ec);
  return (ec ? fs::path(host_path) : p).lexically_normal();
}

const char* kind_name(FsOp::Kind kind) {
  // There is no default label, so a compiler that checks switches over enums can point out a new
  // kind left without a name here.
  switch (kind) {
    case FsOp::Kind::Create: return "create";
    case FsOp::Kind::Write: return "write";
    case FsOp::Kind::Truncate: return "truncate";
    case FsOp::Kind::FlushFile: return "flush";
    case FsOp::Kind::FlushFolder: return "flush folder";
    case FsOp::Kind::Rename: return "rename";
    case FsOp::Kind::Unlink: return "unlink";
    case FsOp::Kind::Mkdir: return "mkdir";
    case FsOp::Kind::Rmdir: return "rmdir";
  }
  return "?";
}

}  // namespace

FsOp op_of(FsOp::Kind kind, int file, std::string path, std::string to) {
  FsOp op;
  op.kind = kind;
  op.file = file;
  op.path = std::move(path);
  op.to = std::move(to);
  return op;
}

// Numbers are never reused, so at most one entry matches. Later renames are not followed: a file
// created as "A" and renamed to "B" is still called "A" here.
std::string file_name(const Recording& recording, int file) {
  for (const auto& [path, number] : recording.initial) {
    if (number == file) return path;
  }
  for (const FsOp& op : recording.ops) {
    if (op.kind == FsOp::Kind::Create && op.file == file) return op.path;
  }
  return "file " + std::to_string(file);
}

// "BACKUP/X/MANIFEST" gives "BACKUP/X", and "PLAYER.DBR" gives "", the root itself.
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string describe(const FsOp& op, const Recording& recording) {
  std::string text = kind_name(op.kind);
  switch (op.kind) {
    case FsOp::Kind::Write:
      return text + " " + file_name(recording, op.file) + " " + std::to_string(op.offset) + "+" +
             std::to_string(op.bytes.size());
    // For a truncate, the offset field holds the new length and not a position.
    case FsOp::Kind::Truncate:
      return text + " " + file_name(recording, op.file) + " to " + std::to_string(op.offset);
    case FsOp::Kind::FlushFile: return text + " " + file_name(recording, op.file);
    case FsOp::Kind::Rename: return text + " " + op.path + " -> " + op.to;
    case FsOp::Kind::FlushFolder: return text + " " + (op.path.empty() ? "." : op.path);
    default: return text + " " + op.path;
  }
}

RecordingFileSystem::RecordingFileSystem(const std::string& root)
    : RecordingFileSystem(root, sys::real_file_system()) {}

// The root is made absolute once, here, so a relative root keeps its meaning when the working
// folder changes later.
RecordingFileSystem::RecordingFileSystem(const std::string& root, sys::FileSystem& inner)
    : PassThroughFileSystem(inner), root_(normal(root).string()) {}

// With the root "/tmp/run", "/tmp/run/BACKUP/M" gives "BACKUP/M", "/tmp/run" itself gives "", and
// "/tmp/other" gives "../other" and so none. Callers must tell "" from none: the first is a
// recorded folder, the second is ignored.
std::optional<std::string> RecordingFileSystem::inside(const std::string& host_path) const {
  const fs::path rel = normal(host_path).lexically_relative(fs::path(root_));
  if (rel.empty()) return std::nullopt;
  const std::string text = rel.generic_string();
  if (text == ".") return std::string();
  // The slash matters: a name inside the root that merely begins with two dots, such as "..x",
  // must not count as outside.
  if (text == ".." || text.starts_with("../")) return std::nullopt;
  return text;
}

// A path without a number also goes into the recording's initial files, so this is for files the
// run did not create; new ones get their number in opened().
int RecordingFileSystem::file_at(const std::string& path) {
  auto it = names_.find(path);
  if (it != names_.end()) return it->second;
  const int file = next_file_++;
  names_[path] = file;
  recording_.initial[path] = file;
  return file;
}

// Called after the inner open, so a failed one (fd below 0) records nothing. `existed` has to be
// found out before that open, because afterwards a file just created looks like any other.
int RecordingFileSystem::opened(int fd, const std::optional<std::string>& path, int flags,
                                bool existed) {
  if (fd < 0 || !path) return fd;
  struct stat st {};
  if (inner().fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    // File number -1 marks a folder; fsync() goes by it to choose the kind of flush, and writes
    // and truncates skip it.
    open_[fd] = Open{-1, *path, false};
    return fd;
  }
  int file = -1;
  // A new file is empty already, so O_TRUNC adds no operation here. On a file that was there, it
  // is recorded as a truncate with the default offset, to length 0.
  if (!existed && (flags & O_CREAT) != 0) {
    file = next_file_++;
    names_[*path] = file;
    recording_.ops.push_back(op_of(FsOp::Kind::Create, file, *path));
  } else {
    file = file_at(*path);
    if ((flags & O_TRUNC) != 0) recording_.ops.push_back(op_of(FsOp::Kind::Truncate, file));
  }
  open_[fd] = Open{file, "", (flags & O_APPEND) != 0};
  return fd;
}

// Names below a renamed folder move with it, and so do folders open below it.
void RecordingFileSystem::renamed(const std::string& from, const std::string& to) {
  recording_.ops.push_back(op_of(FsOp::Kind::Rename, -1, from, to));
  // The slash keeps siblings out: renaming "TMP" moves "TMP/A" but leaves "TMP2" alone.
  const std::string below = from + "/";
  std::map<std::string, int> moved;
  for (auto it = names_.begin(); it != names_.end();) {
    if (it->first == from || it->first.starts_with(below)) {
      moved[to + it->first.substr(from.size())] = it->second;
      it = names_.erase(it);
    } else {
      ++it;
    }
  }
  // Put in after the loop, so that the map gains no keys while it is walked. Assigning also
  // replaces the number of a file that the rename overwrote. Open files need no change, since
  // descriptors hold them by number.
  for (auto& [path, file] : moved) names_[path] = file;
  for (auto& [fd, open] : open_) {
    if (open.file < 0 && (open.folder == from || open.folder.starts_with(below)))
      open.folder = to + open.folder.substr(from.size());
  }
}

// The name is forgotten so that a later file created under it gets a number of its own.
// Descriptors still open on the removed file keep the old number, and writes through them are
// still recorded.
void RecordingFileSystem::removed(const std::string& path, bool folder) {
  recording_.ops.push_back(op_of(folder ? FsOp::Kind::Rmdir : FsOp::Kind::Unlink, -1, path));
  names_.erase(path);
}

// A descriptor opened before the recorder was installed (the record files a calling
// program hands over) is known by the file of the folder it is open on.
std::map<int, RecordingFileSystem::Open>::iterator RecordingFileSystem::known(int fd) {
  auto it = open_.find(fd);
  if (it != open_.end()) return it;
  struct stat st {};
  // Only regular files are adopted; a folder or a terminal opened elsewhere stays unknown.
  if (inner().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return open_.end();
  std::error_code ec;
  // Looks at the entries directly in the root, not in its subfolders, and compares file identity,
  // as a descriptor carries no name. If the folder can't be read, the loop does not run and the
  // result is end().
  for (const auto& entry : fs::directory_iterator(fs::path(root_), ec)) {
    struct stat there {};
    const std::string path = entry.path().string();
    if (inner().stat(path, &there) == 0 && sys::same_file(st, there)) {
      const int file = file_at(entry.path().filename().generic_string());
      // Remembered, so the search is done once for a descriptor that is found; one that is not
      // found is searched for again at the next call.
      return open_.emplace(fd, Open{file, "", false}).first;
    }
  }
  return open_.end();
}

// Records the bytes that were really written: a call for 421 bytes that returns 100 gives an
// operation of 100 bytes, and a failed or empty write gives none.
void RecordingFileSystem::written(int fd, const void* buf, ssize_t done, off_t offset) {
  auto it = known(fd);
  if (done <= 0 || it == open_.end() || it->second.file < 0) return;
  FsOp op = op_of(FsOp::Kind::Write, it->second.file);
  op.offset = offset;
  op.bytes.assign(static_cast<const char*>(buf), static_cast<std::size_t>(done));
  recording_.ops.push_back(std::move(op));
}

int RecordingFileSystem::open(const std::string& path, int flags, mode_t mode) {
  const auto at = inside(path);
  struct stat st {};
  // Asked before the open, which may itself create the file. Paths outside the root are not looked
  // up at all.
  const bool existed = at && inner().stat(path, &st) == 0;
  return opened(inner().open(path, flags, mode), at, flags, existed);
}

int RecordingFileSystem::openat(const sys::Folder& dir, const std::string& name, int flags,
                                mode_t mode) {
  const auto at = inside(dir.path_of(name));
  struct stat st {};
  const bool existed = at && inner().fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  return opened(inner().openat(dir, name, flags, mode), at, flags, existed);
}

int RecordingFileSystem::mkstemp(std::string& path) {
  const int fd = inner().mkstemp(path);
  // The inner call puts the final name into `path`, so the path inside the root can only be worked
  // out after it. The flags passed make opened() record a create.
  return opened(fd, inside(path), O_CREAT | O_EXCL, false);
}

int RecordingFileSystem::close(int fd) {
  // Forgotten before the close, since the system may hand the same number to the next file opened,
  // which must not inherit this entry.
  open_.erase(fd);
  return inner().close(fd);
}

// A write at the file position lands at the end when the file appends.
ssize_t RecordingFileSystem::write(int fd, const void* buf, std::size_t count) {
  // Read before the write, which moves the position. For an appending file of 842 bytes the
  // position may be 0, yet a write of 421 bytes is recorded at 842.
  off_t offset = inner().lseek(fd, 0, SEEK_CUR);
  auto it = open_.find(fd);
  struct stat st {};
  if (it != open_.end() && it->second.append && inner().fstat(fd, &st) == 0) offset = st.st_size;
  const ssize_t done = inner().write(fd, buf, count);
  written(fd, buf, done, offset);
  return done;
}

ssize_t RecordingFileSystem::pwrite(int fd, const void* buf, std::size_t count, off_t offset) {
  const ssize_t done = inner().pwrite(fd, buf, count, offset);
  written(fd, buf, done, offset);
  return done;
}

int RecordingFileSystem::ftruncate(int fd, off_t length) {
  const int rc = inner().ftruncate(fd, length);
  auto it = known(fd);
  if (rc == 0 && it != open_.end() && it->second.file >= 0) {
    FsOp op = op_of(FsOp::Kind::Truncate, it->second.file);
    op.offset = length;
    recording_.ops.push_back(std::move(op));
  }
  return rc;
}

int RecordingFileSystem::fsync(int fd) {
  const int rc = inner().fsync(fd);
  auto it = known(fd);
  // A flush that failed is left out of the list, because it gives no promise that anything reached
  // the disk.
  if (rc != 0 || it == open_.end()) return rc;
  if (it->second.file >= 0) {
    recording_.ops.push_back(op_of(FsOp::Kind::FlushFile, it->second.file));
  } else {
    recording_.ops.push_back(op_of(FsOp::Kind::FlushFolder, -1, it->second.folder));
  }
  return rc;
}

int RecordingFileSystem::rename(const std::string& from, const std::string& to) {
  const int rc = inner().rename(from, to);
  const auto a = inside(from);
  const auto b = inside(to);
  if (rc == 0 && a && b) renamed(*a, *b);
  return rc;
}

int RecordingFileSystem::renameat(const sys::Folder& from_dir, const std::string& from,
                                  const sys::Folder& to_dir, const std::string& to,
                                  unsigned flags) {
  const int rc = inner().renameat(from_dir, from, to_dir, to, flags);
  // Each name is resolved against its own folder, so a move between two folders becomes one rename
  // with both paths relative to the root.
  const auto a = inside(from_dir.path_of(from));
  const auto b = inside(to_dir.path_of(to));
  if (rc == 0 && a && b) renamed(*a, *b);
  return rc;
}

int RecordingFileSystem::unlink(const std::string& path) {
  const int rc = inner().unlink(path);
  if (const auto at = inside(path); rc == 0 && at) removed(*at, false);
  return rc;
}

int RecordingFileSystem::unlinkat(const sys::Folder& dir, const std::string& name, int flags) {
  const int rc = inner().unlinkat(dir, name, flags);
  if (const auto at = inside(dir.path_of(name)); rc == 0 && at)
    removed(*at, (flags & AT_REMOVEDIR) != 0);
  return rc;
}

int RecordingFileSystem::rmdir(const std::string& path) {
  const int rc = inner().rmdir(path);
  if (const auto at = inside(path); rc == 0 && at) removed(*at, true);
  return rc;
}

// Folders get no file number: names_ holds files only, and a folder is known by its path.
int RecordingFileSystem::mkdir(const std::string& path, mode_t mode) {
  const int rc = inner().mkdir(path, mode);
  if (const auto at = inside(path); rc == 0 && at)
    recording_.ops.push_back(op_of(FsOp::Kind::Mkdir, -1, *at));
  return rc;
}

int RecordingFileSystem::mkdirat(const sys::Folder& dir, const std::string& name, mode_t mode) {
  const int rc = inner().mkdirat(dir, name, mode);
  if (const auto at = inside(dir.path_of(name)); rc == 0 && at)
    recording_.ops.push_back(op_of(FsOp::Kind::Mkdir, -1, *at));
  return rc;
}

}  // namespace reliability
