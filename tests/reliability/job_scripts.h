#pragma once
// The jobs of the reliability tests as a user types them from the main menu, and the
// small data set they run over.

#include <string>

#include "job_driver.h"
#include "support/fixtures.h"

namespace reliability {

extern const Keys kEnter;
extern const Keys kDown;
extern const Keys kSpace;

Keys times(const Keys& k, int n);

// The GlobalEdit pull-down's item n.
Keys global_item(int n);

// A global edit: warning, (sort order), tag all, no field list, the field and its new
// value, then "A" (automatic) or "M" (manual, where `answers` are typed per record).
Keys automatic_edit(const char* order, int field, const char* value);
Keys manual_edit(const char* order, int field, const char* value, std::string_view answers);

// An automatic edit of a field of the index key, which ends on the screen of the
// rebuilt index.
Keys automatic_key_edit(const char* order, int field, const char* value);

// One age group of the fee schedule: first and last age, the fee.
Keys fee_group(const char* start, const char* end, const char* fee);

// A field's number by its label.
int field(int file, const char* label);

// A small data set with something to do for every job: live and deleted records in
// every file, players of several ages, a cut-off date, small capacities.
void build_data(testing_support::DataSet& data);

// Index files and deleted-record lists left over from other contents, so a reindex
// has something to change.
void make_stale(const testing_support::TempDir& dir, const testing_support::DataSet& data);

}  // namespace reliability
