// Texts of the numbered run-time errors.

#include "base/errtext.h"

#include <array>
#include <string_view>

namespace base {
namespace {

// Message of each error number 0..89; numbers without a message hold one blank.
// clang-format off
constexpr std::array<std::string_view, 90> kMessages = {
    " ",                                  // 0
    "NEXT without FOR",                   // 1
    "Syntax error",                       // 2
    "RETURN without GOSUB",               // 3
    "Out of DATA",                        // 4
    "Illegal function call",              // 5
    "Overflow",                           // 6
    "Out of memory",                      // 7
    " ",                                  // 8
    "Subscript out of range",             // 9
    "Duplicate definition",               // 10
    "Division by zero",                   // 11
    " ",                                  // 12
    "Type mismatch",                      // 13
    "Out of string space",                // 14
    " ",                                  // 15
    " ",                                  // 16
    "Cannot continue",                    // 17
    " ",                                  // 18
    "No RESUME",                          // 19
    "RESUME without error",               // 20
    " ",                                  // 21
    " ",                                  // 22
    " ",                                  // 23
    "Device timeout",                     // 24
    "Device fault",                       // 25
    "FOR without NEXT",                   // 26
    "Out of paper",                       // 27
    " ",                                  // 28
    " ",                                  // 29
    " ",                                  // 30
    " ",                                  // 31
    " ",                                  // 32
    " ",                                  // 33
    " ",                                  // 34
    " ",                                  // 35
    " ",                                  // 36
    " ",                                  // 37
    "Array not defined",                  // 38
    "CASE ELSE expected",                 // 39
    " ",                                  // 40
    " ",                                  // 41
    " ",                                  // 42
    " ",                                  // 43
    " ",                                  // 44
    " ",                                  // 45
    " ",                                  // 46
    " ",                                  // 47
    " ",                                  // 48
    " ",                                  // 49
    "FIELD overflow",                     // 50
    "Internal error",                     // 51
    "Bad file name or number",            // 52
    "File not found",                     // 53
    "Bad file mode",                      // 54
    "File already open",                  // 55
    "FIELD statement active",             // 56
    "Device I/O error",                   // 57
    "File already exists",                // 58
    "Bad record length",                  // 59
    " ",                                  // 60
    "Disk full",                          // 61
    "Input past end of file",             // 62
    "Bad record number",                  // 63
    "Bad file name",                      // 64
    " ",                                  // 65
    " ",                                  // 66
    "Too many files",                     // 67
    "Device unavailable",                 // 68
    "Communication-buffer overflow",      // 69
    "Permission denied",                  // 70
    "Disk not ready",                     // 71
    "Disk-media error",                   // 72
    "Feature unavailable",                // 73
    "Rename across disks",                // 74
    "Path/File access error",             // 75
    "Path not found",                     // 76
    " ",                                  // 77
    " ",                                  // 78
    " ",                                  // 79
    "Feature removed",                    // 80
    "Invalid name",                       // 81
    "Table not found",                    // 82
    "Index not found",                    // 83
    "Invalid column",                     // 84
    "No current record",                  // 85
    "Duplicate value for unique index",   // 86
    "Invalid operation on null index",    // 87
    "Database needs repair",              // 88
    "Insufficient ISAM buffers",          // 89
};
// clang-format on

}  // namespace

// The error line the error handler shows for a run-time error number.
std::string ERRTEXT(int number) {
  std::string digits = std::to_string(number);
  // The size test also protects the subtraction, which is unsigned: for a four-digit number 3 - 4
  // would wrap to a huge count of blanks. A number of three or more characters goes in at its full
  // width, and a minus sign counts as a character, so -1 becomes " -1".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  std::string text = "Error:" + digits;
  // The number is itself the index into the table, so an entry's place must not shift when a
  // message is changed. The lower bound keeps a negative number from being used as an index.
  // Numbers outside the table, such as 100 or -1, end after the digits: "Error:100".
  if (number >= 0 && number < static_cast<int>(kMessages.size())) {
    text += ' ';
    // A number whose entry is one blank passes the same way, so 8 gives "Error:  8" followed by
    // two blanks, while 9 gives "Error:  9 Subscript out of range".
    text += kMessages[number];
  }
  return text;
}

// The folder's end after the cut, then the whole name.
std::string shortened_path(std::string_view path, std::size_t room) {
  constexpr std::string_view kCut = "...";
  // A path of exactly room characters still fits. Past this line the path is longer than room,
  // which the arithmetic below relies on.
  if (path.size() <= room) return std::string(path);
  // The colon counts as a separator too, so a drive with no folder, as in "C:NAME.DAT", is split
  // off from the name.
  const std::size_t slash = path.find_last_of("\\/:");
  // The separator stays with the folder part. With no separator the whole path is the name, and a
  // path ending in one has an empty name.
  const std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t name_size = path.size() - name_at;
  // Taken when the dots and at least one folder character would not fit beside the name; the name
  // then stands without dots, cut at its end if longer than room. It also keeps the unsigned
  // subtraction below from wrapping, and leaves folder_room at 1 or more.
  if (name_size + kCut.size() >= room) return std::string(path.substr(name_at, room));
  const std::size_t folder_room = room - kCut.size() - name_size;
  // The start cannot fall before the path: its length exceeds room, so name_at is greater than
  // folder_room + 3. For "C:\DATA\FILES\A.DAT" (19 characters) in room 15, name_at is 14,
  // name_size 5 and folder_room 7, so the copy starts at index 7 and gives "...\FILES\A.DAT",
  // exactly 15 characters.
  return std::string(kCut) + std::string(path.substr(name_at - folder_room));
}

}  // namespace base
