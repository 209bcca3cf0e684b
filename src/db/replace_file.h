#pragma once
// Replacing a small file whole, so that a crash leaves either the old or the new file.
// A file reached through a link is replaced where it is, and the link kept.

#include <string>
#include <string_view>

namespace db {

// Writes the contents to a new file beside `host_path`, flushes it, renames it over the
// old one and flushes the directory. Returns 0, or the errno of the step that failed
// (the old file is then untouched and the new copy removed).
int replace_file(const std::string& host_path, std::string_view contents);

// Replaces a file of the program's own whole, never through a link: a copy named by the
// file's name and ".new" is written, flushed and renamed over it, and the folder flushed,
// so a file that exists is complete. A copy left by a run that stopped before the rename
// is removed and made anew, never opened, so never written through when it is a hard
// link to another file. Returns 0 or the errno of the step that failed.
int replace_own_file(const std::string& host_path, std::string_view contents);

// The whole file, or "" when it is missing. Returns 0 or the errno of the failure:
// EOVERFLOW for a file larger than its format allows, EINVAL for one that is not a
// regular file (a FIFO never blocks).
int read_whole_file(const std::string& host_path, std::string& contents);

}  // namespace db
