#pragma once
// The names of the files the suite keeps in a data folder.

#include <string_view>

namespace db {

// True when the name, in any case, is one of the suite's own: the six files' record,
// index and deleted-record files, KS.INI, the help text KESTREL.DAT, the change log
// KESTREL.LOG and the BACKUP folder.
bool is_suite_name(std::string_view name);

}  // namespace db
