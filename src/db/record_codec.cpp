// Packing the record image into record bytes and back, field by field by type.
#include <bit>
#include <cstdint>

#include "base/control.h"
#include "base/little_endian.h"
#include "base/run_errors.h"
#include "db/records.h"

namespace db {
namespace {

// Text stored left-justified into `length` bytes, blank-padded or cut.
std::string fitted(std::string_view text, int length) {
  std::string out(text.substr(0, static_cast<std::size_t>(length)));
  out.resize(static_cast<std::size_t>(length), ' ');
  return out;
}

std::uint64_t from_le(std::string_view bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  }
  return value;
}

// A whole number that does not fit its 16 bits would be stored as a different one.
std::string integer_bytes(int value) {
  if (value < -32768 || value > 32767) throw base::RuntimeError{base::kErrOverflow};
  return base::le16(value);
}

}  // namespace

// The record as it goes to disk; the field views cover the whole record without gaps.
std::string pack_record(const state::FileSpec& spec, const state::RecordImage& image,
                        std::string_view stamp) {
  std::string record(static_cast<std::size_t>(spec.record_length), ' ');
  for (int f = 0; f <= spec.last_field; ++f) {
    const state::FieldSpec& field = spec.fields[f];
    const state::FieldValue& value = image[f];
    std::string raw;
    switch (field.type) {
      case state::kTypeMoney:
      case state::kTypeDecimal:
      case state::kTypeComputed:
        raw = base::le_bytes(std::bit_cast<std::uint64_t>(value.real), 8);
        break;
      case state::kTypeInteger:
      case state::kTypeWhole: raw = integer_bytes(value.integer); break;
      case state::kTypeStamp: raw = std::string(stamp); break;
      default: raw = value.raw; break;
    }
    record.replace(static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.length),
                   fitted(raw, field.length));
  }
  return record;
}

// The record image of record bytes; values a type does not carry keep what they held.
void unpack_record(const state::FileSpec& spec, std::string_view bytes, state::RecordImage& image) {
  std::string record = fitted(bytes, spec.record_length);
  for (int f = 0; f <= spec.last_field; ++f) {
    const state::FieldSpec& field = spec.fields[f];
    state::FieldValue& value = image[f];
    value.raw = record.substr(static_cast<std::size_t>(field.offset),
                              static_cast<std::size_t>(field.length));
    switch (field.type) {
      case state::kTypeMoney:
      case state::kTypeDecimal:
      case state::kTypeComputed: value.real = std::bit_cast<double>(from_le(value.raw)); break;
      case state::kTypeInteger:
      case state::kTypeWhole: value.integer = static_cast<std::int16_t>(from_le(value.raw)); break;
      default: break;
    }
  }
}

// The deleted mark is "*D" or two blanks at the start of the record.
bool is_deleted(std::string_view record_bytes) {
  std::string_view head = record_bytes.substr(0, 2);
  return head == "*D" || head == "  ";
}

}  // namespace db
