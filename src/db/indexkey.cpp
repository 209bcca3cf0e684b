// INDEXKEY: the entry key of a record, its fields at full length with separators.
#include "db/reindex.h"
#include "db/specs.h"

namespace db {
namespace {

// A key part: a field, then the separator that follows it ('\0' for none).
struct KeyPart {
  int field;
  char separator;
};

constexpr KeyPart kCharterKey[] = {{0, '\0'}};
constexpr KeyPart kLeagueKey[] = {{0, ':'}, {1, ':'}, {2, '-'}, {3, ':'}, {4, '\0'}};
constexpr KeyPart kTeamsKey[] = {{0, ':'}, {2, ':'}, {1, ':'}, {3, ':'}, {4, '\0'}};
constexpr KeyPart kAdultsKey[] = {{4, ':'}, {0, ':'}, {10, ':'}, {8, ':'}, {9, ':'}, {5, '\0'}};
constexpr KeyPart kPlayerKey[] = {{18, ':'}, {0, ':'}, {21, ':'}, {22, ':'}, {6, '\0'}};
constexpr KeyPart kSponsorsKey[] = {{0, '\0'}};

constexpr std::span<const KeyPart> kKeys[state::kFileCount] = {
    kCharterKey, kLeagueKey, kTeamsKey, kAdultsKey, kPlayerKey, kSponsorsKey};

}  // namespace

// Every part at its full field length, so the key is always entry length - 2 bytes.
std::string INDEXKEY(const state::RecordImage& image, int file) {
  check_file_number(file);
  const FileTable& table = file_table(file);
  std::string key;
  for (const KeyPart& part : kKeys[file]) {
    std::string text = image[part.field].raw;
    text.resize(static_cast<std::size_t>(table.fields[part.field].length), ' ');
    key += text;
    if (part.separator != '\0') key.push_back(part.separator);
  }
  return key;
}

std::vector<int> index_key_fields(int file) {
  check_file_number(file);
  std::vector<int> fields;
  for (const KeyPart& part : kKeys[file]) fields.push_back(part.field);
  return fields;
}

}  // namespace db
