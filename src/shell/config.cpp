// READCONFIG and SETCOLOURS.

#include "shell/config.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "system/files.h"
#include "system/sys_io.h"

namespace shell {
namespace {

constexpr int kNumbersAt = 295;  // configuration number, foreground, background

constexpr const char* kConfigFile = "KS.INI";

// Why a KS.INI that is there could not be read, from the file error code.
std::string unreadable_reason(int error) {
  struct stat st {};
  if (sys::stat(kConfigFile, &st) == 0 && !S_ISREG(st.st_mode)) return "not a plain file";
  if (error == sys::kAccessDenied) return "permission denied";
  return "file error " + std::to_string(error);
}

// The record as read; bytes the file does not have read as blanks in the texts and
// zeros in the numbers. A file that exists but cannot be read reads the same way, and
// *problem says why.
std::string read_record(std::string& problem) {
  std::string record(kConfigRecordLength, ' ');
  for (int k = kNumbersAt; k < kConfigRecordLength; ++k) record[k] = '\0';
  int handle = 0;
  int error = 0;
  sys::FOPEN(kConfigFile, sys::kAccessRead, 0, handle, error);
  if (error == sys::kFileNotFound || error == sys::kPathNotFound) return record;
  if (error != sys::kFileOk) {
    problem = unreadable_reason(error);
    return record;
  }
  std::uint8_t bytes[kConfigRecordLength];
  int done = 0;
  sys::FREAD(handle, std::span<std::uint8_t>(bytes, kConfigRecordLength), done, error);
  sys::FCLOSE(handle);
  if (error > 0) {
    problem = unreadable_reason(error);
    return record;
  }
  for (int k = 0; k < done && k < kConfigRecordLength; ++k) record[k] = static_cast<char>(bytes[k]);
  return record;
}

std::string text_at(const std::string& record, int offset, int length) {
  std::string text = record.substr(offset, length);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int int16_at(const std::string& record, int offset) {
  const auto lo = static_cast<std::uint8_t>(record[offset]);
  const auto hi = static_cast<std::uint8_t>(record[offset + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

// Offsets of the ten 26-byte texts; the fourth of them (offset 113) is the printer start text.
constexpr int kTextOffsets[] = {35, 61, 87, 139, 165, 191, 217, 243, 269};
constexpr int kPrinterStartAt = 113;
constexpr int kTextLength = 26;

}  // namespace

// Fills the configuration part of the state on a start of this program on its own.
std::string READCONFIG(state::SharedState& s) {
  s.current_path = kConfigFile;
  std::string problem;
  const std::string record = read_record(problem);
  s.data_dir = text_at(record, 0, 20);
  // A folder written with "/" (read as a separator too) is ended already.
  if (s.data_dir.empty() || (s.data_dir.back() != '\\' && s.data_dir.back() != '/'))
    s.data_dir += '\\';
  // A bare "\" would be the root of the file system here: it means the working folder.
  if (s.data_dir == "\\") s.data_dir = ".\\";
  s.printer_device = text_at(record, 20, 15);
  s.printer_start = text_at(record, kPrinterStartAt, kTextLength);
  for (std::size_t k = 0; k < std::size(kTextOffsets); ++k)
    s.config_texts[k] = text_at(record, kTextOffsets[k], kTextLength);
  s.config_number = int16_at(record, kNumbersAt);
  if (s.monochrome == 0) {
    s.fg = int16_at(record, kNumbersAt + 2);
    s.bg = int16_at(record, kNumbersAt + 4);
  }
  if (s.fg == 0 && s.bg == 0) {
    s.fg = 7;
    s.bg = 1;
  }
  // A user who asks for no colours (NO_COLOR set and not empty) gets the black and
  // white scheme, as colours 7 on 0 in the file would give.
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') {
    s.fg = 7;
    s.bg = 0;
  }
  SETCOLOURS(s);
  return problem;
}

// Derives the named attributes; monochrome screens get black and white throughout.
void SETCOLOURS(state::SharedState& s) {
  s.monochrome = s.fg == 7 && s.bg == 0 ? 1 : 0;
  const bool mono = s.monochrome == 1;
  s.attr.normal = console::MAKEATTR(s.fg, s.bg);
  s.attr.reverse = console::MAKEATTR(0, 7);
  s.attr.blink = mono ? console::MAKEATTR(23, 0) : console::MAKEATTR(28, 0);
  s.attr.bar = mono ? console::MAKEATTR(0, 7) : console::MAKEATTR(0, 3);
  s.attr.accent = mono ? console::MAKEATTR(0, 7) : console::MAKEATTR(4, 7);
  s.attr.cursor = mono ? console::MAKEATTR(7, 0) : console::MAKEATTR(12, 0);
  s.attr.menu_selection = s.attr.normal;
}

}  // namespace shell
