#pragma once
// The record files: whole records read and written by number, packed from and
// unpacked into the record image by the field tables; stored dates.

#include <string>
#include <string_view>

#include "state/shared_state.h"

namespace db {

// Record bytes (the record length of the file specification) from a record image; fields of type 9 get
// `stamp` (blank-padded or cut to the field length).
std::string pack_record(const state::FileSpec& spec, const state::RecordImage& image,
                        std::string_view stamp);

// Raw texts of every field, integer values of types 7 and 8, double values of types
// 4, 5 and 6 from record bytes; other values of the image are left as they were.
void unpack_record(const state::FileSpec& spec, std::string_view bytes, state::RecordImage& image);

// A record whose first two bytes are "*D" or two blanks is deleted.
bool is_deleted(std::string_view record_bytes);

// Reads record `record` of the channel into the record image of `file`. A record past
// the end of the file reads as blanks. Errors: channel not open 52, record number outside
// 1..32767 63, read failures as mapped run-time errors.
void GETREC(state::SharedState& s, int channel, int file, int record);

// Packs the record image of `file` with the edit stamp (today's date when the shared
// stamp is empty) and writes it as record `record` of the channel in one write. A record
// beyond the one after the last (a gap in the file) is run-time error 63.
void PUTREC(state::SharedState& s, int channel, int file, int record);

// Stored date (year, month, day bytes) of an MM/DD/YY text; a part outside 0..255 is
// run-time error 5.
std::string PACKDATE(std::string_view text);

// Today's date as a stored date.
std::string today_stamp();

// Number of whole records in the file open on the channel (run-time error 52 when not open).
int record_count(const state::SharedState& s, int channel);

// True when `record` is a data record of `file` that jobs may read and write: 2 up to the
// next-record number - 1, and inside the record file.
bool record_in_use(const state::SharedState& s, int file, int record);

// Closes the record files on channels 1..6.
void close_record_files(state::SharedState& s);

}  // namespace db
