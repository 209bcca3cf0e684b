#pragma once
// The one record of state of the program: filled at start-up or handed over by the
// calling program, owned by main and passed by reference to whoever needs it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/file_spec.h"

namespace state {

// The journal of the job that is writing, as the state carries it: a handle that only
// db makes and looks inside (db/job_journal.h); nothing else needs what it holds.
class JobJournal {
 protected:
  JobJournal() = default;
  ~JobJournal() = default;
};

// The screen attributes derived from the configured colours.
struct Attributes {
  int normal = 0x17;
  int reverse = 0x70;
  int blink = 0x8C;
  int bar = 0x30;
  int accent = 0x74;
  int cursor = 0x0C;
  int menu_selection = 0x17;
};

// An open record file: its descriptor (-1 when not open) and its record length.
struct Channel {
  int fd = -1;
  int record_length = 0;
};

// What the tag browser keeps from one call to the next: the paging direction of the
// middle button and the last successful letter search.
struct TagBrowserMemory {
  bool page_down = false;
  int letter = 0;
  int found = 0;
  std::string prefix;  // the characters before the name column of the entry found
};

inline constexpr int kTaggedListSize = 1251;  // record numbers, indices 0..1250
inline constexpr int kIndexBufferMax = 65000;

struct SharedState {
  // Filled by start-up.
  std::string program_title = "KESTREL V1.4";
  int one = 1;
  int record_number = 1;
  int cursor_row = 1;
  int cursor_col = 1;
  int sort_choice = 1;
  int form_page = 0;
  int index_position = 1;
  std::array<std::array<std::string, 11>, 4> menu_texts{};
  std::vector<int> tagged = std::vector<int>(kTaggedListSize, 0);

  // Filled by the calling program, or by READCONFIG and SETCOLOURS.
  std::string data_dir;
  int fg = 0;
  int bg = 0;
  int monochrome = 0;
  Attributes attr{};
  std::string printer_device;
  std::string printer_start;
  std::array<std::string, 10> config_texts{};  // texts 3..5 and 7..12, kept, not used
  int config_number = 0;

  // Filled only by the calling program (or the stand-alone start's own opening).
  std::string program_dir;
  std::array<FileSpec, kFileCount> specs{};
  std::array<RecordImage, kFileCount> image{};
  std::array<Channel, kChannelCount> channels{};
  int lock_fd = -1;  // the data folder's lock, held for the run and handed on
  std::array<Counters, kFileCount> counters{};
  std::array<int, kFileCount> entry_length{32, 20, 62, 69, 52, 32};
  std::string age_cutoff;  // 3-byte stored date
  std::string charter_name;
  std::string edit_stamp;  // 3-byte stored date
  std::string heading;
  std::string printer_end;
  std::array<std::string, 2> answer_keys{};
  std::string help_file = "KESTREL";
  int help_topic = 1;
  // Shows the online help of a help file at a topic (leaving the last topic in it). The
  // viewer sits above the widgets that offer it on F1, so start-up plugs it in here;
  // null means F1 does nothing.
  using HelpViewer = void (*)(std::string_view help_file, int& topic);
  HelpViewer help_viewer = nullptr;
  int mouse = 1;
  int display_page = 0;
  int fast_write = 1;
  int request_code = 0;
  int return_flag = 0;
  // The backup and change log of the job that is running; null outside writing jobs.
  JobJournal* journal = nullptr;
  // How many backups the jobs of this run made, for the farewell.
  int backups_made = 0;

  // Working items.
  int file = 0;
  std::string file_name;
  int channel = 1;
  int cur_entry_length = 0;
  int cur_max_records = 0;
  int cur_nt = 0;
  int cur_nx = 0;
  std::vector<std::uint8_t> index_buffer;
  int file_error = 0;
  int cur_index_order = 1;
  int name_position = 1;
  TagBrowserMemory tag_memory{};
  std::string current_path;
  std::string prompt;
  std::string initial;
  std::string result;
  std::string ending_key;
  std::string program_to_run;
};

}  // namespace state
