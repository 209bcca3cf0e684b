#pragma once
// The specification of one record file as the shared state holds it: fields, screen
// pages of the record form and computed-field rules.

#include <array>
#include <string>

namespace state {

// File numbers; the channel of a record file is its file number + 1.
inline constexpr int CHARTER = 0;
inline constexpr int LEAGUE = 1;
inline constexpr int TEAMS = 2;
inline constexpr int ADULTS = 3;
inline constexpr int PLAYER = 4;
inline constexpr int SPONSORS = 5;
inline constexpr int kFileCount = 6;

inline constexpr int kScratchChannel = 9;
inline constexpr int kChannelCount = 10;

inline constexpr int kMaxFields = 73;     // field numbers 0..72
inline constexpr int kMaxPages = 6;       // pages 0..5
inline constexpr int kMaxPositions = 41;  // position 0 holds the count, then 1..40
inline constexpr int kMaxRules = 21;      // rule 0 holds the count, then 1..20

// Field type codes.
inline constexpr int kTypeText = 1;
inline constexpr int kTypeName = 2;
inline constexpr int kTypeDate = 3;
inline constexpr int kTypeMoney = 4;
inline constexpr int kTypeDecimal = 5;
inline constexpr int kTypeComputed = 6;
inline constexpr int kTypeInteger = 7;
inline constexpr int kTypeWhole = 8;
inline constexpr int kTypeStamp = 9;

struct FieldSpec {
  std::string label;
  int type = 0;
  int offset = 0;
  int length = 0;
  std::string picture;
  int width = 0;
};

// One place on a page of the record form; position 0 of a page has the count in `field`.
struct ScreenPos {
  int field = 0;
  int row = 0;
  int col = 0;
};

// target = first operand <operation> second operand; rule 0 has the count in `target`.
struct ComputedRule {
  int target = 0;
  int first = 0;
  int operation = 0;
  int second = 0;
};

struct FileSpec {
  int field_count = 0;
  int last_field = -1;
  int numeric_count = 0;
  int max_records = 0;
  int record_length = 0;
  int rule_count = 0;
  int page_count = 0;
  std::array<FieldSpec, kMaxFields> fields{};
  std::array<std::array<ScreenPos, kMaxPositions>, kMaxPages> pages{};
  std::array<ComputedRule, kMaxRules> rules{};
};

// One field of the record image: its raw bytes, integer value and double value.
struct FieldValue {
  std::string raw;
  int integer = 0;
  double real = 0.0;
};

using RecordImage = std::array<FieldValue, kMaxFields>;

// The record counters of one file.
struct Counters {
  int nt = 0;  // live-record count
  int nx = 0;  // next-record number
  int ix = 0;  // index order
  int mx = 0;  // maximum records
};

}  // namespace state
