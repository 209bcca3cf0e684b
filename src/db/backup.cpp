// Backups of data files: made complete and flushed under a temporary name, then
// renamed into place, so a backup folder that exists under its own name is whole.
#include "db/backup.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "console/sys_io.h"
#include "db/replace_file.h"

namespace db {
namespace {

namespace sys = console::sys;

constexpr std::string_view kManifestHeader = "KESTREL BACKUP 1";
constexpr std::string_view kPartialPrefix = ".partial-";
constexpr std::size_t kStampLength = 15;  // YYYYMMDD_HHMMSS

// A failed step: its errno and the path it failed on.
struct Failure {
  int error = 0;
  std::string where;
};

std::string join(const std::string& dir, std::string_view name) {
  return dir + "/" + std::string(name);
}

// A directory's entries reach the disk only when the directory itself is flushed.
int sync_dir(const std::string& dir) {
  sys::UniqueFd fd(sys::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  return sys::fsync(fd.get()) == 0 ? 0 : errno;
}

// A new file with the contents, flushed and closed; only its owner may read it.
int write_new_file(const std::string& path, std::string_view contents) {
  sys::UniqueFd out(sys::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return errno;
  sys::IoResult r = sys::write_all(out.get(), contents.data(), contents.size());
  if (r.error != 0) return r.error;
  if (sys::fsync(out.get()) != 0) return errno;
  return out.close_now();
}

int make_dir(const std::string& path) {
  if (sys::mkdir(path, 0700) == 0) return 0;
  return errno;
}

bool exists(const std::string& path) {
  struct stat st{};
  return sys::stat(path, &st) == 0;
}

// Removes a folder and the files in it.
int remove_folder(const std::string& dir) {
  std::vector<std::string> names;
  if (sys::list_dir(dir, names) != 0) return errno;
  for (const std::string& name : names) {
    if (sys::unlink(join(dir, name)) != 0 && errno != ENOENT) return errno;
  }
  return sys::rmdir(dir) == 0 ? 0 : errno;
}

// Job names go into folder names: letters, digits and "-" only.
std::string folder_job(std::string_view job) {
  std::string out;
  for (char c : job) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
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
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// YYYYMMDD_HHMMSS_job: the folders this program makes.
bool is_backup_name(std::string_view name) {
  return name.size() > kStampLength + 1 && all_digits(name.substr(0, 8)) && name[8] == '_' &&
         all_digits(name.substr(9, 6)) && name[kStampLength] == '_';
}

// A name from a manifest names a file of the data directory itself, nothing else.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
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
  if (!std::getline(in, line) || line != kManifestHeader) return "the manifest is not a backup manifest";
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

// Copies one file into the folder; a missing file is recorded as absent.
int copy_in(const std::string& data_dir, const std::string& folder, BackupFile& file) {
  std::string source = join(data_dir, file.name);
  struct stat st{};
  if (sys::stat(source, &st) != 0) {
    if (errno != ENOENT) return errno;
    file.present = false;
    return 0;
  }
  std::string contents;
  if (int err = read_whole_file(source, contents); err != 0) return err;
  file.present = true;
  file.size = contents.size();
  file.crc = crc32(contents);
  return write_new_file(join(folder, file.name), contents);
}

// The folder under a free name: the time stamp and job, with "-2", "-3" ... when taken.
std::string free_folder_name(const std::string& root, std::string_view job, std::time_t when) {
  std::string base = format_time(when, "%Y%m%d_%H%M%S") + "_" + folder_job(job);
  std::string name = base;
  for (int n = 2; exists(join(root, name)) || exists(join(root, std::string(kPartialPrefix) + name)); ++n) {
    name = base + "-" + std::to_string(n);
  }
  return name;
}

Failure build_backup(const std::string& data_dir, const std::string& root, BackupInfo& info,
                     const std::string& partial) {
  if (int err = make_dir(partial); err != 0) return {err, partial};
  for (BackupFile& file : info.files) {
    if (int err = copy_in(data_dir, partial, file); err != 0) return {err, join(partial, file.name)};
  }
  std::string manifest = join(partial, kManifestName);
  if (int err = write_new_file(manifest, manifest_text(info)); err != 0) return {err, manifest};
  if (int err = sync_dir(partial); err != 0) return {err, partial};
  std::string final_path = join(root, info.folder);
  if (sys::rename(partial, final_path) != 0) return {errno, final_path};
  if (int err = sync_dir(root); err != 0) return {err, root};
  if (int err = sync_dir(data_dir); err != 0) return {err, data_dir};
  return {};
}

}  // namespace

// Copies, manifest, flush, rename into place; on a failure nothing is left behind.
BackupResult make_backup(const std::string& data_dir, std::string_view job,
                         const std::vector<std::string>& names, std::time_t when) {
  BackupResult result;
  std::string root = join(data_dir, kBackupDir);
  if (int err = make_dir(root); err != 0 && err != EEXIST) {
    result.error = err;
    result.where = root;
    return result;
  }
  BackupInfo& info = result.info;
  info.folder = free_folder_name(root, job, when);
  info.created = format_time(when, "%Y-%m-%d %H:%M:%S");
  info.job = std::string(job);
  for (const std::string& name : names) {
    bool listed = std::any_of(info.files.begin(), info.files.end(),
                              [&](const BackupFile& f) { return f.name == name; });
    if (!listed) info.files.push_back(BackupFile{name});
  }
  std::string partial = join(root, std::string(kPartialPrefix) + info.folder);
  Failure failure = build_backup(data_dir, root, info, partial);
  if (failure.error != 0) {
    if (exists(partial)) remove_folder(partial);
    result.error = failure.error;
    result.where = failure.where;
  }
  return result;
}

// The oldest finished backups beyond `keep`, and unfinished leftovers, go.
int prune_backups(const std::string& data_dir, int keep) {
  std::string root = join(data_dir, kBackupDir);
  std::vector<std::string> names;
  if (sys::list_dir(root, names) != 0) return errno;
  int first_error = 0;
  auto remove = [&](const std::string& name) {
    int err = remove_folder(join(root, name));
    if (err != 0 && first_error == 0) first_error = err;
  };
  for (const std::string& name : names) {
    if (name.starts_with(kPartialPrefix)) remove(name);
  }
  std::vector<std::string> finished = list_backups(data_dir);
  std::size_t kept = static_cast<std::size_t>(std::max(keep, 0));
  for (std::size_t i = 0; i + kept < finished.size(); ++i) remove(finished[i]);
  return first_error;
}

// Finished backup folders, oldest first (their names begin with the time stamp).
std::vector<std::string> list_backups(const std::string& data_dir) {
  std::string root = join(data_dir, kBackupDir);
  std::vector<std::string> names;
  std::vector<std::string> found;
  if (sys::list_dir(root, names) != 0) return found;
  for (std::string& name : names) {
    struct stat st{};
    if (is_backup_name(name) && sys::stat(join(root, name), &st) == 0 && S_ISDIR(st.st_mode)) {
      found.push_back(std::move(name));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Manifest read, every copy's size and checksum compared with it.
std::string check_backup(const std::string& data_dir, const std::string& folder, BackupInfo& info) {
  info = BackupInfo{};
  info.folder = folder;
  if (!is_plain_name(folder)) return "not a backup folder name: " + folder;
  std::string dir = join(join(data_dir, kBackupDir), folder);
  struct stat st{};
  if (sys::stat(dir, &st) != 0) return "cannot open " + dir + ": " + error_text(errno);
  std::string manifest_path = join(dir, kManifestName);
  if (sys::stat(manifest_path, &st) != 0) return "no manifest in " + dir + ": the backup is incomplete";
  std::string manifest;
  if (int err = read_whole_file(manifest_path, manifest); err != 0) {
    return "cannot read " + manifest_path + ": " + error_text(err);
  }
  if (std::string why = parse_manifest(manifest, info); !why.empty()) return why;
  for (const BackupFile& file : info.files) {
    if (!file.present) continue;
    std::string copy = join(dir, file.name);
    if (sys::stat(copy, &st) != 0) return "the copy of " + file.name + " is missing";
    std::string contents;
    if (int err = read_whole_file(copy, contents); err != 0) {
      return "cannot read " + copy + ": " + error_text(err);
    }
    if (contents.size() != file.size) return "the copy of " + file.name + " has the wrong size";
    if (crc32(contents) != file.crc) return "the copy of " + file.name + " is damaged";
  }
  return "";
}

// Each file is replaced whole; a file the backup lists as absent is removed.
std::string restore_backup(const std::string& data_dir, const BackupInfo& info) {
  std::string dir = join(join(data_dir, kBackupDir), info.folder);
  for (const BackupFile& file : info.files) {
    std::string target = join(data_dir, file.name);
    if (!file.present) {
      if (sys::unlink(target) != 0 && errno != ENOENT) {
        return "cannot remove " + target + ": " + error_text(errno);
      }
      continue;
    }
    std::string contents;
    if (int err = read_whole_file(join(dir, file.name), contents); err != 0) {
      return "cannot read the copy of " + file.name + ": " + error_text(err);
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
