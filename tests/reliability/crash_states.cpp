// Crash states of a recorded run: which operations may be lost, the states drawn, and
// the folder each one leaves.
#include "crash_states.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

namespace reliability {
namespace {

namespace fs = std::filesystem;
using Kind = FsOp::Kind;

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();
// One drawn state in this many stops after the run's last operation.
constexpr std::size_t kAfterEndShare = 10;

// The first flush after `index` of the file, or of the folder.
std::size_t file_flushed(const Recording& r, std::size_t index, int file) {
  for (std::size_t j = index + 1; j < r.ops.size(); ++j) {
    if (r.ops[j].kind == Kind::FlushFile && r.ops[j].file == file) return j;
  }
  return kNever;
}

std::size_t folder_flushed(const Recording& r, std::size_t index, const std::string& folder) {
  for (std::size_t j = index + 1; j < r.ops.size(); ++j) {
    if (r.ops[j].kind == Kind::FlushFolder && r.ops[j].path == folder) return j;
  }
  return kNever;
}

// The operation that puts operation `index` on the disk for good (kNever: none does);
// a flush itself changes nothing that could be lost.
std::size_t settled_by(const Recording& r, std::size_t index) {
  const FsOp& op = r.ops[index];
  switch (op.kind) {
    case Kind::Write:
    case Kind::Truncate: return file_flushed(r, index, op.file);
    case Kind::FlushFile:
    case Kind::FlushFolder: return index;
    case Kind::Rename:
      return std::max(folder_flushed(r, index, folder_of(op.path)),
                      folder_flushed(r, index, folder_of(op.to)));
    default: return folder_flushed(r, index, folder_of(op.path));
  }
}

// The sector boundaries strictly inside a write.
std::vector<off_t> boundaries(const FsOp& op) {
  std::vector<off_t> cuts;
  const off_t end = op.offset + static_cast<off_t>(op.bytes.size());
  for (off_t b = (op.offset / kSector + 1) * kSector; b < end; b += kSector) cuts.push_back(b);
  return cuts;
}

// For every operation, which one settles it (computed once a recording).
std::vector<std::size_t> settling(const Recording& r) {
  std::vector<std::size_t> by(r.ops.size());
  for (std::size_t i = 0; i < r.ops.size(); ++i) by[i] = settled_by(r, i);
  return by;
}

// The operations of a prefix that may still be lost.
std::vector<std::size_t> open_ops(const std::vector<std::size_t>& settled, std::size_t prefix) {
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < prefix; ++i) {
    if (settled[i] >= prefix) open.push_back(i);
  }
  return open;
}

std::vector<Fate> fates_of(const FsOp& op) {
  std::vector<Fate> all{{Fate::Kind::Kept}, {Fate::Kind::Lost}};
  if (op.kind != Kind::Write) return all;
  for (off_t cut : boundaries(op)) {
    all.push_back({Fate::Kind::Head, cut});
    all.push_back({Fate::Kind::Tail, cut});
  }
  return all;
}

std::string key_of(const CrashState& state) {
  std::string key = std::to_string(state.prefix);
  for (const auto& [index, fate] : state.changed) {
    key += " " + std::to_string(index) + ":" + std::to_string(static_cast<int>(fate.kind)) + ":" +
           std::to_string(fate.cut);
  }
  return key;
}

// Every state of one prefix, the fates counted through like an odometer.
void every_state(const Recording& r, std::size_t prefix, const std::vector<std::size_t>& open,
                 std::vector<CrashState>& out) {
  std::vector<std::vector<Fate>> choices;
  for (std::size_t i : open) choices.push_back(fates_of(r.ops[i]));
  std::vector<std::size_t> at(open.size(), 0);
  for (;;) {
    CrashState state{prefix, {}};
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (at[k] != 0) state.changed.push_back({open[k], choices[k][at[k]]});
    }
    out.push_back(std::move(state));
    std::size_t k = 0;
    while (k < at.size() && ++at[k] == choices[k].size()) at[k++] = 0;
    if (k == at.size()) return;
  }
}

// One state at random: each open operation kept or lost alike, a write torn now and then.
CrashState random_state(const Recording& r, const std::vector<std::size_t>& settled,
                        std::size_t prefix, std::mt19937_64& rng) {
  CrashState state{prefix, {}};
  std::uniform_int_distribution<int> percent(0, 99);
  for (std::size_t i : open_ops(settled, state.prefix)) {
    const int roll = percent(rng);
    const std::vector<off_t> cuts = r.ops[i].kind == Kind::Write ? boundaries(r.ops[i])
                                                                 : std::vector<off_t>{};
    if (!cuts.empty() && roll < 20) {
      std::uniform_int_distribution<std::size_t> pick_cut(0, cuts.size() - 1);
      const Fate::Kind part = percent(rng) < 50 ? Fate::Kind::Head : Fate::Kind::Tail;
      state.changed.push_back({i, {part, cuts[pick_cut(rng)]}});
    } else if (roll >= 60) {
      state.changed.push_back({i, {Fate::Kind::Lost}});
    }
  }
  return state;
}

// The folder a path is in exists (the top one always does).
bool folder_there(const FolderImage& image, const std::string& path) {
  const std::string folder = folder_of(path);
  return folder.empty() || image.folders.count(folder) != 0;
}

// The bytes of a write that reach the disk, at their offset.
void apply_write(std::string& bytes, const FsOp& op, const Fate& fate) {
  off_t from = op.offset;
  std::string_view part(op.bytes);
  if (fate.kind == Fate::Kind::Head) part = part.substr(0, static_cast<std::size_t>(fate.cut - from));
  if (fate.kind == Fate::Kind::Tail) {
    part = part.substr(static_cast<std::size_t>(fate.cut - from));
    from = fate.cut;
  }
  const std::size_t end = static_cast<std::size_t>(from) + part.size();
  if (bytes.size() < end) bytes.resize(end, '\0');
  std::copy(part.begin(), part.end(), bytes.begin() + from);
}

// A rename moves a file, or a folder with all below it.
void apply_rename(FolderImage& image, std::map<std::string, int>& names, const FsOp& op) {
  if (!folder_there(image, op.to)) return;
  if (names.count(op.path) != 0) {
    names[op.to] = names[op.path];
    names.erase(op.path);
    return;
  }
  if (image.folders.count(op.path) == 0) return;
  const std::string below = op.path + "/";
  std::map<std::string, int> moved;
  for (auto it = names.begin(); it != names.end();) {
    if (it->first.starts_with(below)) {
      moved[op.to + it->first.substr(op.path.size())] = it->second;
      it = names.erase(it);
    } else {
      ++it;
    }
  }
  names.insert(moved.begin(), moved.end());
  std::set<std::string> folders;
  for (const std::string& f : image.folders) {
    folders.insert(f == op.path || f.starts_with(below) ? op.to + f.substr(op.path.size()) : f);
  }
  image.folders = std::move(folders);
}

bool has_entries(const FolderImage& image, const std::map<std::string, int>& names,
                 const std::string& folder) {
  const std::string below = folder + "/";
  auto under = [&](const std::string& p) { return p.starts_with(below); };
  return std::any_of(names.begin(), names.end(), [&](const auto& n) { return under(n.first); }) ||
         std::any_of(image.folders.begin(), image.folders.end(), under);
}

}  // namespace

std::vector<Fate> fates(const Recording& recording, std::size_t prefix, std::size_t index) {
  if (index >= prefix || settled_by(recording, index) < prefix) return {{Fate::Kind::Kept}};
  return fates_of(recording.ops[index]);
}

double count_states(const Recording& recording) {
  const std::vector<std::size_t> settled = settling(recording);
  double total = 0;
  for (std::size_t prefix = 0; prefix <= recording.ops.size(); ++prefix) {
    double states = 1;
    for (std::size_t i : open_ops(settled, prefix))
      states *= static_cast<double>(fates_of(recording.ops[i]).size());
    total += states;
  }
  return total;
}

std::vector<CrashState> crash_states(const Recording& recording, double limit,
                                     std::size_t sample, std::uint64_t seed) {
  const std::vector<std::size_t> settled = settling(recording);
  std::vector<CrashState> states;
  const std::size_t prefixes = recording.ops.size() + 1;
  if (count_states(recording) <= limit) {
    for (std::size_t prefix = 0; prefix < prefixes; ++prefix)
      every_state(recording, prefix, open_ops(settled, prefix), states);
    return states;
  }
  std::set<std::string> seen;
  auto add = [&](CrashState state) {
    if (states.size() < sample && seen.insert(key_of(state)).second)
      states.push_back(std::move(state));
  };
  auto add_ends = [&](std::size_t prefix) {
    add({prefix, {}});
    CrashState all_lost{prefix, {}};
    for (std::size_t i : open_ops(settled, prefix)) all_lost.changed.push_back({i, {Fate::Kind::Lost}});
    add(std::move(all_lost));
  };
  // The two ends of every prefix first, spread over the run when they do not all fit,
  // then a share of the stops after the run's end, when all it did was done.
  const std::size_t step = std::max<std::size_t>(1, 2 * prefixes / std::max<std::size_t>(sample, 1));
  add_ends(prefixes - 1);
  for (std::size_t prefix = 0; prefix < prefixes; prefix += step) add_ends(prefix);
  std::mt19937_64 rng(seed);
  for (std::size_t k = 0; k < sample / kAfterEndShare; ++k)
    add(random_state(recording, settled, prefixes - 1, rng));
  std::uniform_int_distribution<std::size_t> pick_prefix(0, prefixes - 1);
  for (std::size_t tries = 0; states.size() < sample && tries < 20 * sample; ++tries)
    add(random_state(recording, settled, pick_prefix(rng), rng));
  return states;
}

FolderImage read_image(const std::string& host_dir) {
  FolderImage image;
  for (const auto& entry : fs::recursive_directory_iterator(host_dir)) {
    const std::string path = entry.path().lexically_relative(host_dir).generic_string();
    if (entry.is_directory()) {
      image.folders.insert(path);
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      image.files[path] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return image;
}

void write_image(const FolderImage& image, const std::string& host_dir) {
  fs::remove_all(host_dir);
  fs::create_directories(host_dir);
  update_image(image, {}, host_dir);
}

// Files first out of the way, then folders (deepest first, as the names sort), then the
// new folders and the files that differ.
void update_image(const FolderImage& image, const FolderImage& there, const std::string& host_dir) {
  const fs::path root(host_dir);
  for (const auto& [path, bytes] : there.files) {
    if (image.files.count(path) == 0) fs::remove(root / path);
  }
  for (auto it = there.folders.rbegin(); it != there.folders.rend(); ++it) {
    if (image.folders.count(*it) == 0) fs::remove_all(root / *it);
  }
  for (const std::string& folder : image.folders) fs::create_directories(root / folder);
  for (const auto& [path, bytes] : image.files) {
    auto it = there.files.find(path);
    if (it != there.files.end() && it->second == bytes) continue;
    std::ofstream out(root / path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

// The run replayed over the folder as it was, each operation with its fate.
FolderImage crash_image(const Recording& recording, const CrashState& state,
                        const FolderImage& before) {
  FolderImage image{before.folders, {}};
  std::map<std::string, int> names;     // path -> file
  std::map<int, std::string> contents;  // file -> bytes
  int unnamed = -1;
  for (const auto& [path, bytes] : before.files) {
    auto known = recording.initial.find(path);
    const int file = known != recording.initial.end() ? known->second : unnamed--;
    names[path] = file;
    contents[file] = bytes;
  }
  std::map<std::size_t, Fate> changed(state.changed.begin(), state.changed.end());
  for (std::size_t i = 0; i < state.prefix; ++i) {
    const FsOp& op = recording.ops[i];
    const auto fate = changed.find(i);
    if (fate != changed.end() && fate->second.kind == Fate::Kind::Lost) continue;
    switch (op.kind) {
      case Kind::Create:
        if (folder_there(image, op.path) && names.count(op.path) == 0) names[op.path] = op.file;
        contents.try_emplace(op.file);
        break;
      case Kind::Write:
        apply_write(contents[op.file], op, fate != changed.end() ? fate->second : Fate{});
        break;
      case Kind::Truncate: contents[op.file].resize(static_cast<std::size_t>(op.offset), '\0'); break;
      case Kind::Rename: apply_rename(image, names, op); break;
      case Kind::Unlink: names.erase(op.path); break;
      case Kind::Mkdir:
        if (folder_there(image, op.path)) image.folders.insert(op.path);
        break;
      case Kind::Rmdir:
        if (!has_entries(image, names, op.path)) image.folders.erase(op.path);
        break;
      case Kind::FlushFile:
      case Kind::FlushFolder: break;
    }
  }
  for (const auto& [path, file] : names) {
    if (folder_there(image, path)) image.files[path] = contents[file];
  }
  return image;
}

// Every operation of the prefix in order, each one that did not reach the disk whole
// marked with what became of it.
std::string describe(const Recording& recording, const CrashState& state) {
  std::map<std::size_t, Fate> changed(state.changed.begin(), state.changed.end());
  std::string text = "stopped after " + std::to_string(state.prefix) + " of " +
                     std::to_string(recording.ops.size()) + " operations:";
  for (std::size_t i = 0; i < state.prefix; ++i) {
    text += "\n    #" + std::to_string(i) + " " + describe(recording.ops[i], recording);
    const auto it = changed.find(i);
    if (it == changed.end()) continue;
    const Fate& fate = it->second;
    const std::string cut = std::to_string(fate.cut);
    if (fate.kind == Fate::Kind::Lost) text += "  <- LOST";
    if (fate.kind == Fate::Kind::Head) text += "  <- TORN: only the bytes before " + cut;
    if (fate.kind == Fate::Kind::Tail) text += "  <- TORN: only the bytes from " + cut;
  }
  return text;
}

}  // namespace reliability
