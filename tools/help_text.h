#pragma once
// The online help file of the sample data set: topics on the program's menus and jobs.

#include <string>

namespace sample {

// The bytes of KESTREL.DAT: a header record with the topic count, one directory record
// per topic and the text lines, all 56-byte records.
std::string help_file_bytes();

}  // namespace sample
