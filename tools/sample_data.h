#pragma once
// The sample data set: a season of a youth baseball organisation written through the
// program's own record code and reindexed by its own reindex.

#include <string>

namespace sample {

// Makes the six files' record, index and deleted-record files, KS.INI and KESTREL.DAT
// in `dir` (created when missing). Refuses, with std::runtime_error, a directory that
// already holds any of the suite's files in any case, so that no data set is overwritten.
void make_sample(const std::string& dir);

}  // namespace sample
