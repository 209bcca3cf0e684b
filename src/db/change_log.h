#pragma once
// The change log KESTREL.LOG in the data directory: one line per record a job writes,
// with the fields that changed as the record form shows them. Only appended, never read.

#include <ctime>
#include <string>
#include <string_view>

#include "state/file_spec.h"

namespace db {

inline constexpr std::string_view kLogName = "KESTREL.LOG";

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string log_time(std::time_t when);

// A field's value as the record form shows it: texts without trailing blanks, dates
// MM/DD/YY, numbers through the field's picture (without surrounding blanks), all in
// UTF-8.
std::string shown_value(const state::FieldSpec& field, std::string_view bytes);

inline constexpr std::string_view kNoChange = "no change";

// The changes between two versions of a record: `LABEL: "old" -> "new"` for each
// changed field, separated by "; ", or "no change". A new record (old_bytes empty) is
// "new record; " and `LABEL: "value"` for each field written with more than blanks.
// Quotes inside values are doubled.
std::string describe_changes(const state::FileSpec& spec, std::string_view old_bytes,
                             std::string_view new_bytes);

// The log file of a data directory, opened for appending (created with mode 0600); a
// link, a special file or a file with another name too is refused (EMLINK for the last).
class ChangeLog {
 public:
  explicit ChangeLog(std::string host_path) : path_(std::move(host_path)) {}
  ~ChangeLog();
  ChangeLog(const ChangeLog&) = delete;
  ChangeLog& operator=(const ChangeLog&) = delete;

  // Appends the line and a newline in one write. Returns 0 or the errno of the failure.
  int append(std::string_view line);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace db
