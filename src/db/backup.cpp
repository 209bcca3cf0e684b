// Backups of data files: made complete and flushed under a temporary name, then
// renamed into place, so a backup folder that exists under its own name is whole.
#include "db/backup.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "db/file_limits.h"
#include "db/plan_journal.h"
#include "db/replace_file.h"
#include "db/restore.h"
#include "system/process.h"
#include "system/shown_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace db {
namespace {

constexpr std::string_view kManifestHeader = "KESTREL BACKUP 1";
// A folder being built: .partial-<process>-<number>-<folder>.
constexpr std::string_view kPartialPrefix = ".partial-";
constexpr std::size_t kStampLength = 15;  // YYYYMMDD_HHMMSS

// A failed step: its errno and the path it failed on.
struct Failure {
  int error = 0;
  std::string where;
};

// Files are copied and checked in pieces of this size, never read whole.
constexpr std::size_t kPiece = 64 * 1024;
// A manifest lists a few files; anything longer is not one.
constexpr std::uint64_t kLargestManifest = 64 * 1024;

std::string join(const std::string& dir, std::string_view name) { return sys::in_folder(dir, name); }

// Writes the bytes to a new file in the folder; only its owner may read it.
int write_new_file(const sys::Folder& dir, const std::string& name, std::string_view contents) {
  sys::UniqueFd out(sys::open_in(dir, name, O_WRONLY | O_CREAT | O_EXCL, 0600));
  if (out.get() < 0) return errno;
  sys::IoResult r = sys::write_all(out.get(), contents.data(), contents.size());
  if (r.error != 0) return r.error;
  if (sys::fsync(out.get()) != 0) return errno;
  return out.close_now();
}

// Reads an open file in pieces, each handed to `take`, up to `limit` bytes: a longer
// file is refused with EOVERFLOW before anything is read. Returns 0 or the errno.
template <typename Take>
int read_in_pieces(int fd, std::uint64_t limit, Take take) {
  struct stat st {};
  if (sys::fstat(fd, &st) != 0) return errno;
  if (static_cast<std::uint64_t>(st.st_size) > limit) return EOVERFLOW;
  std::string piece(kPiece, '\0');
  for (off_t at = 0;; at += static_cast<off_t>(piece.size())) {
    piece.resize(kPiece);
    sys::IoResult r = sys::pread_full(fd, piece.data(), piece.size(), at);
    if (r.error != 0) return r.error;
    piece.resize(r.done);
    if (piece.empty()) return 0;
    if (static_cast<std::uint64_t>(at) + piece.size() > limit) return EOVERFLOW;
    if (int err = take(std::string_view(piece)); err != 0) return err;
  }
}

// The size and checksum of a copy in the folder; a link in its place is refused.
int measure_copy(const sys::Folder& dir, const std::string& name, std::uint64_t limit,
                 std::uint64_t& size, std::uint32_t& crc) {
  sys::UniqueFd in(sys::open_in(dir, name, O_RDONLY));
  if (in.get() < 0) return errno;
  size = 0;
  crc = 0;
  return read_in_pieces(in.get(), limit, [&](std::string_view piece) {
    size += piece.size();
    crc = crc32(piece, crc);
    return 0;
  });
}

// A copy's bytes, read whole (it is no larger than its file may be).
int read_copy(const sys::Folder& dir, const std::string& name, std::uint64_t limit,
              std::string& contents) {
  contents.clear();
  sys::UniqueFd in(sys::open_in(dir, name, O_RDONLY));
  if (in.get() < 0) return errno;
  return read_in_pieces(in.get(), limit, [&](std::string_view piece) {
    contents.append(piece);
    return 0;
  });
}

// Removes a folder of the backups and the files in it; a link in its place, or in
// it, is itself removed and never followed.
// Another copy of the program pruning at the same time may have removed any of it first.
Failure remove_folder(const sys::Folder& parent, const std::string& name) {
  sys::Folder dir;
  if (int err = dir.open_in(parent, name); err != 0) {
    return err == ENOENT ? Failure{} : Failure{err, parent.path_of(name)};
  }
  std::vector<std::string> names;
  if (sys::list_dir(dir, names) != 0) return {errno, dir.path()};
  for (const std::string& entry : names) {
    if (sys::unlink_in(dir, entry) != 0 && errno != ENOENT) return {errno, dir.path_of(entry)};
  }
  // Not empty: another copy renamed a new backup onto the emptied folder (a rename may
  // replace an empty folder), and that backup stays.
  if (sys::rmdir_in(parent, name) != 0 && errno != ENOENT && errno != ENOTEMPTY) {
    return {errno, dir.path()};
  }
  return {};
}

// Job names go into folder names: letters, digits and "-" only.
std::string folder_job(std::string_view job) {
  std::string out;
  for (char c : job) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-';
    out.push_back(plain ? c : '-');
  }
  return out.empty() ? "job" : out;
}

std::string format_time(std::time_t when, const char* format) {
  std::tm local{};
  localtime_r(&when, &local);
  std::array<char, 32> text{};
  std::size_t n = std::strftime(text.data(), text.size(), format, &local);
  return std::string(text.data(), n);
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// YYYYMMDD_HHMMSS_job: the folders this program makes.
bool is_backup_name(std::string_view name) {
  return name.size() > kStampLength + 1 && all_digits(name.substr(0, 8)) && name[8] == '_' &&
         all_digits(name.substr(9, 6)) && name[kStampLength] == '_';
}

// A name from a manifest names a file of the data directory itself, nothing else
// (no separator or drive of either system).
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::string hex32(std::uint32_t value) {
  std::array<char, 9> text{};
  std::snprintf(text.data(), text.size(), "%08x", value);
  return text.data();
}

std::string manifest_text(const BackupInfo& info) {
  std::string out(kManifestHeader);
  out += "\ncreated " + info.created + "\njob " + info.job + "\n";
  for (const BackupFile& f : info.files) {
    if (f.present) {
      out += "file " + std::to_string(f.size) + " " + hex32(f.crc) + " " + f.name + "\n";
    } else {
      out += "absent " + f.name + "\n";
    }
  }
  out += "end " + std::to_string(info.files.size()) + "\n";
  return out;
}

// One "file SIZE CRC NAME" or "absent NAME" line.
bool parse_file_line(const std::string& line, BackupFile& file) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word == "absent") {
    file.present = false;
  } else if (word == "file") {
    std::string size;
    std::string crc;
    in >> size >> crc;
    if (!all_digits(size) || size.size() > 18 || crc.size() != 8) return false;
    if (crc.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    file.present = true;
    file.size = std::stoull(size);
    file.crc = static_cast<std::uint32_t>(std::stoul(crc, nullptr, 16));
  } else {
    return false;
  }
  in.get();  // the blank before the name
  std::getline(in, file.name);
  return is_plain_name(file.name);
}

// The manifest's contents; "" or what is wrong with it.
std::string parse_manifest(const std::string& text, BackupInfo& info) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kManifestHeader)
    return "the manifest is not a backup manifest";
  if (!std::getline(in, line) || !line.starts_with("created ")) return "the manifest has no date";
  info.created = line.substr(8);
  if (!std::getline(in, line) || !line.starts_with("job ")) return "the manifest has no job";
  info.job = line.substr(4);
  while (std::getline(in, line)) {
    if (line.starts_with("end ")) {
      if (line.substr(4) != std::to_string(info.files.size())) return "the manifest is damaged";
      return "";
    }
    BackupFile file;
    if (!parse_file_line(line, file)) return "the manifest is damaged";
    info.files.push_back(std::move(file));
  }
  return "the manifest is incomplete";
}

std::string error_text(int err) { return std::strerror(err); }

// Copies one file into the folder in pieces; a missing file is recorded as absent.
// The data files may be links (the suite's own choice); the copy never is one.
Failure copy_in(const std::string& data_dir, const sys::Folder& folder, BackupFile& file) {
  const std::string source = join(data_dir, file.name);
  sys::UniqueFd in(sys::open_file(source, O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    if (errno != ENOENT) return {errno, source};
    file.present = false;
    return {};
  }
  sys::UniqueFd out(sys::open_in(folder, file.name, O_WRONLY | O_CREAT | O_EXCL, 0600));
  if (out.get() < 0) return {errno, folder.path_of(file.name)};
  file.present = true;
  file.size = 0;
  file.crc = 0;
  int write_error = 0;
  int err = read_in_pieces(in.get(), largest_file_size(file.name), [&](std::string_view piece) {
    sys::IoResult r = sys::write_all(out.get(), piece.data(), piece.size());
    write_error = r.error;
    file.size += piece.size();
    file.crc = crc32(piece, file.crc);
    return r.error;
  });
  if (err != 0) return {err, write_error != 0 ? folder.path_of(file.name) : source};
  if (sys::fsync(out.get()) != 0) return {errno, folder.path_of(file.name)};
  if (int close_err = out.close_now(); close_err != 0)
    return {close_err, folder.path_of(file.name)};
  return {};
}

// The partial folder's name: the process and a number of its own make it unique.
std::string partial_name(std::string_view folder) {
  static unsigned made = 0;
  return std::string(kPartialPrefix) + std::to_string(sys::process::current_id()) + "-" +
         std::to_string(++made) + "-" + std::string(folder);
}

// The process that builds a partial folder, or 0 when its name says none.
pid_t partial_maker(std::string_view name) {
  name.remove_prefix(kPartialPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 9 || !all_digits(name.substr(0, dash)))
    return 0;
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

// Another copy of the program may still be building its backup: only this process's
// partial folders, and those of processes that no longer run, are leftovers.
bool is_leftover(std::string_view name) {
  const pid_t maker = partial_maker(name);
  if (maker <= 0) return true;
  if (maker == sys::process::current_id()) return true;
  return sys::process::has_ended(maker);
}

// The finished folder under the first free name: the time stamp and job, with "-2",
// "-3" ... when taken; the rename never replaces a folder another copy made.
Failure name_folder(const sys::Folder& root, const std::string& partial, BackupInfo& info,
                    const std::string& base) {
  for (int n = 1;; ++n) {
    info.folder = n == 1 ? base : base + "-" + std::to_string(n);
    if (sys::rename_in(root, partial, root, info.folder) == 0) return {};
    if (errno != EEXIST && errno != ENOTEMPTY) return {errno, root.path_of(info.folder)};
  }
}

Failure build_backup(const std::string& data_dir, const sys::Folder& root, BackupInfo& info,
                     const std::string& partial, const std::string& base) {
  sys::Folder folder;
  if (int err = folder.open_in(root, partial); err != 0) return {err, root.path_of(partial)};
  for (BackupFile& file : info.files) {
    if (Failure f = copy_in(data_dir, folder, file); f.error != 0) return f;
  }
  if (int err = write_new_file(folder, std::string(kManifestName), manifest_text(info)); err != 0) {
    return {err, folder.path_of(std::string(kManifestName))};
  }
  if (sys::fsync(folder) != 0) return {errno, folder.path()};
  if (Failure f = name_folder(root, partial, info, base); f.error != 0) return f;
  if (sys::fsync(root) != 0) return {errno, root.path()};
  // The data folder itself may be reached through a link: that is the user's choice.
  sys::UniqueFd data(sys::open(data_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (data.get() < 0 || sys::fsync(data.get()) != 0) return {errno, data_dir};
  return {};
}

// BACKUP/ of the data directory, made when missing; a link in its place is refused.
Failure open_root(const std::string& data_dir, sys::Folder& root, bool make) {
  const std::string path = join(data_dir, kBackupDir);
  if (make && sys::mkdir(path, 0700) != 0 && errno != EEXIST) return {errno, path};
  if (int err = root.open(path); err != 0) return {err, path};
  return {};
}

}  // namespace

// Copies, manifest, flush, rename into place; on a failure nothing is left behind.
BackupResult make_backup(const std::string& data_dir, std::string_view job,
                         const std::vector<std::string>& names, std::time_t when) {
  BackupResult result;
  BackupInfo& info = result.info;
  const std::string base = format_time(when, "%Y%m%d_%H%M%S") + "_" + folder_job(job);
  info.folder = base;
  info.created = format_time(when, "%Y-%m-%d %H:%M:%S");
  info.job = std::string(job);
  for (const std::string& name : names) {
    bool listed = std::any_of(info.files.begin(), info.files.end(),
                              [&](const BackupFile& f) { return f.name == name; });
    if (!listed) info.files.push_back(BackupFile{name});
  }
  sys::Folder root;
  Failure failure = open_root(data_dir, root, true);
  if (failure.error == 0) {
    const std::string partial = partial_name(base);
    if (sys::mkdir_in(root, partial, 0700) != 0) {
      failure = {errno, root.path_of(partial)};
    } else {
      failure = build_backup(data_dir, root, info, partial, base);
      // Only the folder this call made is removed.
      if (failure.error != 0) remove_folder(root, partial);
    }
  }
  result.error = failure.error;
  result.where = failure.where;
  return result;
}

// The oldest finished backups beyond `keep`, and leftovers of unfinished ones, go;
// a backup an unfinished restore may need stays whatever its age.
BackupProblem prune_backups(const std::string& data_dir, int keep) {
  sys::Folder root;
  Failure opened = open_root(data_dir, root, false);
  if (opened.error != 0) return {opened.error, opened.where};
  std::vector<std::string> names;
  if (sys::list_dir(root, names) != 0) return {errno, root.path()};
  BackupProblem first;
  auto remove = [&](const std::string& name) {
    Failure f = remove_folder(root, name);
    if (f.error != 0 && first.error == 0) first = {f.error, f.where};
  };
  for (const std::string& name : names) {
    if (name.starts_with(kPartialPrefix) && is_leftover(name)) remove(name);
  }
  std::vector<std::string> finished = list_backups(data_dir);
  std::erase_if(finished, is_season_archive);
  std::size_t kept = static_cast<std::size_t>(std::max(keep, 0));
  const PendingRestore restore = pending_restore(data_dir);
  for (std::size_t i = 0; i + kept < finished.size(); ++i) {
    if (!restore.needs(finished[i]) && !plan_needs_backup(data_dir, finished[i]))
      remove(finished[i]);
  }
  return first;
}

std::string season_archive_job(int year) { return "season-" + std::to_string(year) + "-end"; }

// The job part after the time stamp: "season-", four digits, "-end" (and any "-2" of a
// name taken).
bool is_season_archive(std::string_view folder) {
  if (!is_backup_name(folder)) return false;
  const std::string_view job = folder.substr(kStampLength + 1);
  constexpr std::string_view kPrefix = "season-";
  constexpr std::size_t kYear = 4;
  return job.starts_with(kPrefix) && job.size() >= kPrefix.size() + kYear + 4 &&
         all_digits(job.substr(kPrefix.size(), kYear)) &&
         job.substr(kPrefix.size() + kYear).starts_with("-end");
}

// Finished backup folders, oldest first (their names begin with the time stamp); a
// link is no backup.
std::vector<std::string> list_backups(const std::string& data_dir) {
  std::vector<std::string> found;
  sys::Folder root;
  if (open_root(data_dir, root, false).error != 0) return found;
  std::vector<std::string> names;
  if (sys::list_dir(root, names) != 0) return found;
  for (std::string& name : names) {
    struct stat st {};
    if (is_backup_name(name) && sys::lstat_in(root, name, &st) == 0 && S_ISDIR(st.st_mode)) {
      found.push_back(std::move(name));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

namespace {

// What is wrong with an entry of a backup that cannot be opened.
std::string open_problem(const std::string& what, const std::string& path, int err) {
  if (err == ENOENT) return what + " is missing";
  return "cannot open " + path + ": " + sys::open_error_text(err);
}

// The backup folder, opened through no link.
std::string open_backup(const std::string& data_dir, const std::string& folder, sys::Folder& dir) {
  sys::Folder root;
  if (Failure f = open_root(data_dir, root, false); f.error != 0) {
    return "cannot open " + f.where + ": " + sys::open_error_text(f.error);
  }
  if (int err = dir.open_in(root, folder); err != 0) {
    return "cannot open " + root.path_of(folder) + ": " + sys::open_error_text(err);
  }
  return "";
}

}  // namespace

// Manifest read, every copy's size and checksum compared with it, piece by piece.
std::string check_backup(const std::string& data_dir, const std::string& folder, BackupInfo& info) {
  info = BackupInfo{};
  info.folder = folder;
  if (!is_plain_name(folder)) return "not a backup folder name: " + folder;
  sys::Folder dir;
  if (std::string why = open_backup(data_dir, folder, dir); !why.empty()) return why;
  const std::string manifest_name(kManifestName);
  std::string manifest;
  if (int err = read_copy(dir, manifest_name, kLargestManifest, manifest); err != 0) {
    if (err == ENOENT) return "no manifest in " + dir.path() + ": the backup is incomplete";
    return open_problem("the manifest", dir.path_of(manifest_name), err);
  }
  if (std::string why = parse_manifest(manifest, info); !why.empty()) return why;
  for (const BackupFile& file : info.files) {
    if (!file.present) continue;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    // One byte past the listed size tells a longer copy without reading all of it.
    int err = measure_copy(dir, file.name, file.size + 1, size, crc);
    if (err == EOVERFLOW) return "the copy of " + file.name + " has the wrong size";
    if (err != 0) return open_problem("the copy of " + file.name, dir.path_of(file.name), err);
    if (size != file.size) return "the copy of " + file.name + " has the wrong size";
    if (crc != file.crc) return "the copy of " + file.name + " is damaged";
  }
  return "";
}

// Each file is replaced whole; a file the backup lists as absent is removed.
std::string restore_backup(const std::string& data_dir, const BackupInfo& info) {
  sys::Folder dir;
  if (std::string why = open_backup(data_dir, info.folder, dir); !why.empty()) return why;
  for (const BackupFile& file : info.files) {
    std::string target = join(data_dir, file.name);
    if (!file.present) {
      if (sys::unlink(target) != 0 && errno != ENOENT) {
        return "cannot remove " + target + ": " + error_text(errno);
      }
      continue;
    }
    std::string contents;
    if (int err = read_copy(dir, file.name, std::min(file.size, largest_file_size(file.name)),
                            contents);
        err != 0) {
      return "cannot read the copy of " + file.name + ": " + sys::open_error_text(err);
    }
    if (contents.size() != file.size || crc32(contents) != file.crc) {
      return "the copy of " + file.name + " is damaged";
    }
    if (int err = replace_file(target, contents); err != 0) {
      return "cannot write " + target + ": " + error_text(err);
    }
  }
  return "";
}

// Bitwise CRC-32; the files are small and written rarely.
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) {
  crc = ~crc;
  for (char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace db
