#pragma once
// The built-in tables of the six record files: fields, record-form pages and
// computed-field rules, as constant data, and the file specification built from them.

#include <span>
#include <string_view>

#include "state/file_spec.h"

namespace db {

// One field of a file table.
struct FieldRow {
  std::string_view label;  // ends with ": "
  int type;
  int offset;
  int length;
  std::string_view picture;
  int width;
};

// One place on a page of the record form: the field and where its label begins.
struct PagePos {
  int field;
  int row;
  int col;
};

// target = first <operation> second (see COMPUTEFIELDS).
struct RuleRow {
  int target;
  int first;
  int operation;
  int second;
};

// Everything the tables hold for one file.
struct FileTable {
  std::string_view name;  // "CHARTER" .. "SPONSORS"
  int entry_length;       // index entry length
  int numeric_count;      // carried in the table header, not used by the program
  int default_max;        // default maximum records
  std::span<const FieldRow> fields;
  std::span<const std::span<const PagePos>> pages;
  std::span<const RuleRow> rules;
};

// Returns when the number is one of the six files 0..5; any other is run-time error 39.
void check_file_number(int file);

// The tables of a file 0..5; any other number is run-time error 39.
const FileTable& file_table(int file);

// File name of a file 0..5 ("CHARTER" ...); any other number is run-time error 39.
std::string_view file_name(int file);

// Record length of a file: offset + length of its last field.
int record_length(int file);

// The specification LOADSPEC puts into the shared state; max_records 0 takes the default.
state::FileSpec make_spec(int file, int max_records);

// Field numbers the program refers to by name.
namespace field {
inline constexpr int kCharterName = 0;
inline constexpr int kCharterAgeCutoff = 6;
inline constexpr int kCharterMxPl = 7;
inline constexpr int kCharterMxAd = 8;
inline constexpr int kCharterMxTm = 9;
inline constexpr int kCharterNtPl = 10;
inline constexpr int kCharterNxPl = 11;
inline constexpr int kCharterNtAd = 12;
inline constexpr int kCharterNxAd = 13;
inline constexpr int kCharterNtTm = 14;
inline constexpr int kCharterNxTm = 15;
inline constexpr int kCharterNtLg = 16;
inline constexpr int kCharterNxLg = 17;
inline constexpr int kCharterIxPl = 18;
inline constexpr int kCharterIxLg = 19;
inline constexpr int kCharterIdNo = 20;
inline constexpr int kCharterLastEdit = 21;
inline constexpr int kCharterNtSp = 22;
inline constexpr int kCharterNxSp = 23;
inline constexpr int kCharterMxSp = 24;

inline constexpr int kTeamWon = 5;
inline constexpr int kTeamLost = 6;
inline constexpr int kTeamTied = 7;
inline constexpr int kTeamGames = 8;
inline constexpr int kTeamPct = 9;

inline constexpr int kPlayerName = 0;
inline constexpr int kPlayerDob = 5;
inline constexpr int kPlayerLgAge = 6;
inline constexpr int kPlayerPaid = 13;
inline constexpr int kPlayerStatus = 18;
inline constexpr int kPlayerLeague = 21;
inline constexpr int kPlayerTeam = 22;
inline constexpr int kPlayerFundRaiser = 67;
inline constexpr int kPlayerDues = 68;
inline constexpr int kPlayerOwes = 69;
}  // namespace field

}  // namespace db
