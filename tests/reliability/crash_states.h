#pragma once
// The states a power cut can leave a folder in after a recorded run, under this model:
//   - the machine stops after any operation: every prefix of the list is a state;
//   - a write or truncation of a file after that file's last flush (in the prefix) may
//     be lost, each on its own, and a write that spans a 512-byte boundary may be torn
//     there: only the sectors before the boundary reach the disk, or only those after;
//   - a create, rename or unlink after the last flush of its folder may be lost (a
//     rename between folders stays until both are flushed); so may a mkdir or rmdir
//     until the folder it is in is flushed;
//   - whatever was flushed before the stop is kept.
// A state is a prefix and the fate of each operation in it that may still be lost.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "recording_fs.h"

namespace reliability {

inline constexpr off_t kSector = 512;

// What a power cut did to one operation.
struct Fate {
  enum class Kind { Kept, Lost, Head, Tail };  // Head/Tail: torn at `cut`, that part kept
  Kind kind = Kind::Kept;
  off_t cut = 0;  // a file offset on a sector boundary inside the write
};

struct CrashState {
  std::size_t prefix = 0;  // the operations made before the stop
  // The operations of the prefix that did not reach the disk whole, by index.
  std::vector<std::pair<std::size_t, Fate>> changed;
};

// The fates an operation may have when the machine stops after `prefix` operations.
std::vector<Fate> fates(const Recording& recording, std::size_t prefix, std::size_t index);

// How many states there are (as a double: they grow exponentially).
double count_states(const Recording& recording);

// Every state, when there are no more than `limit`; else `sample` states drawn with the
// seed: for every prefix the one where all is kept and the one where all that may be
// lost is, as far as the sample has room, a tenth stopped after the run's end, and the
// rest at random.
std::vector<CrashState> crash_states(const Recording& recording, double limit,
                                     std::size_t sample, std::uint64_t seed);

// A folder's contents: its folders and its files' bytes, by path inside it.
struct FolderImage {
  std::set<std::string> folders;
  std::map<std::string, std::string> files;
};
FolderImage read_image(const std::string& host_dir);
void write_image(const FolderImage& image, const std::string& host_dir);  // made anew
// Makes the folder that holds `there` hold `image`, writing only what differs.
void update_image(const FolderImage& image, const FolderImage& there, const std::string& host_dir);

// What the folder as it was before the run (`before`) becomes in the state.
FolderImage crash_image(const Recording& recording, const CrashState& state,
                        const FolderImage& before);

// The state as text: the operations made, each one lost or torn marked so.
std::string describe(const Recording& recording, const CrashState& state);

}  // namespace reliability
