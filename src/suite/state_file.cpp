// The hand-over state file: writing it, and reading it back as hostile input.

#include "suite/state_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "suite/host_process.h"
#include "system/dos_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace suite {
namespace {

using state::SharedState;

// Carries the shared state between programs as lines of text: a header with the version, one item
// per line, and END. Four tables name the carried items with their index ranges and an accessor,
// and writing, parsing and copying all walk them. Writing goes from write_state_file through
// format_state; open files are named by descriptor or by handle, as the platform hands them on.
// Reading goes from receive_state through parse_state, take_handed_files, check_shapes and
// check_channels, in that order, on a copy of the state that reaches the caller only when every
// step has succeeded.
constexpr std::string_view kMagic = "SUITE-STATE";
constexpr std::string_view kEnd = "END";
// Must hold the longest line format_state can write for an item at its limit: 8192 raw bytes, each
// as \xHH, take 32768 characters; two quotes and the key `image.raw 5 72 ` of 15 make 32785.
// Raising kRawMax means raising this too.
constexpr std::size_t kLineMax = 40000;
constexpr std::size_t kTextMax = 255;
// A data directory of any host path (from version 2 on).
constexpr std::size_t kDataDirMax = 4095;
// Also the upper limit of record lengths, field offsets and field lengths, so that offset + length
// is at most 16384 and cannot overflow an int in check_consistency.
constexpr std::size_t kRawMax = 8192;
constexpr long long kInt16Min = -32768;
constexpr long long kInt16Max = 32767;
constexpr long long kInt32Min = -2147483648LL;
constexpr long long kInt32Max = 2147483647LL;

// Index ranges of an item: up to three indices, each first..first+extent-1.
struct Dims {
  // Number of entries of first and extent in use; 0 marks an item with a single value and no index
  // on its line.
  int count = 0;
  std::array<int, 3> first{};
  std::array<int, 3> extent{};
};
using Idx = std::array<int, 3>;

constexpr Dims kNone{};
constexpr Dims kFiles{1, {0}, {state::kFileCount}};
constexpr Dims kFields{2, {0, 0}, {state::kFileCount, state::kMaxFields}};
// 6 files by 6 pages by 41 positions: 1476 values for each item that uses these ranges, nearly all
// of them at the default when few pages are filled.
constexpr Dims kPositions{
    3, {0, 0, 0}, {state::kFileCount, state::kMaxPages, state::kMaxPositions}};
constexpr Dims kRules{2, {0, 0}, {state::kFileCount, state::kMaxRules}};
// Starts at 1 because a record file's channel is its file number + 1; channels 0 and 7 to 9 are
// not carried.
constexpr Dims kRecordChannels{1, {1}, {state::kFileCount}};
constexpr Dims kConfigTexts{1, {0}, {10}};
constexpr Dims kAnswerKeys{1, {0}, {2}};

// Where an item's value stands in its holder (the state, or the handles), at an index:
// read for writing the state file, written by the parser and the copy. Both come from
// one accessor, called on the holder as it is given (const or not).
template <typename T, typename Holder>
class Place {
 public:
  template <typename Accessor>
  Place(Accessor)
      : read_(&reach<Accessor, const Holder, const T>), write_(&reach<Accessor, Holder, T>) {}

  const T& read(const Holder& holder, const Idx& i) const { return *read_(holder, i); }
  T& write(Holder& holder, const Idx& i) const { return *write_(holder, i); }

 private:
  template <typename Accessor, typename H, typename V>
  static V* reach(H& holder, const Idx& i) {
    return Accessor{}(holder, i);
  }

  const T* (*read_)(const Holder&, const Idx&);
  T* (*write_)(Holder&, const Idx&);
};

struct IntItem {
  std::string_view name;
  Dims dims;
  long long min;
  long long max;
  Place<int, SharedState> at;
};

struct TextItem {
  std::string_view name;
  Dims dims;
  std::size_t max_len;
  bool allow_nul;  // raw record bytes may hold anything; names and paths may not
  Place<std::string, SharedState> at;
};

struct RealItem {
  std::string_view name;
  Dims dims;
  Place<double, SharedState> at;
};

// A handle of an open file (version 3): kept beside the state, as it is no descriptor
// of this process. -1, or 1..2^31-1.
struct HandleItem {
  std::string_view name;
  Dims dims;
  Place<long long, Handles> at;
};

// The handed-over items. Start-up items and working items are not carried: every
// program sets them itself before it reads them.
const std::vector<IntItem>& int_items() {
  static const std::vector<IntItem> items = {
      {"fg", kNone, kInt16Min, kInt16Max, [](auto& s, const Idx&) { return &s.fg; }},
      {"bg", kNone, kInt16Min, kInt16Max, [](auto& s, const Idx&) { return &s.bg; }},
      {"monochrome", kNone, 0, 1, [](auto& s, const Idx&) { return &s.monochrome; }},
      {"attr.normal", kNone, 0, 255, [](auto& s, const Idx&) { return &s.attr.normal; }},
      {"attr.reverse", kNone, 0, 255, [](auto& s, const Idx&) { return &s.attr.reverse; }},
      {"attr.blink", kNone, 0, 255, [](auto& s, const Idx&) { return &s.attr.blink; }},
      {"attr.bar", kNone, 0, 255, [](auto& s, const Idx&) { return &s.attr.bar; }},
      {"attr.accent", kNone, 0, 255, [](auto& s, const Idx&) { return &s.attr.accent; }},
      {"attr.cursor", kNone, 0, 255, [](auto& s, const Idx&) { return &s.attr.cursor; }},
      {"attr.menu_selection", kNone, 0, 255,
       [](auto& s, const Idx&) { return &s.attr.menu_selection; }},
      {"config_number", kNone, kInt16Min, kInt16Max,
       [](auto& s, const Idx&) { return &s.config_number; }},
      {"spec.field_count", kFiles, 0, state::kMaxFields - 1,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].field_count; }},
      {"spec.last_field", kFiles, -1, state::kMaxFields - 1,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].last_field; }},
      {"spec.numeric_count", kFiles, 0, state::kMaxFields - 1,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].numeric_count; }},
      {"spec.max_records", kFiles, 0, 65535,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].max_records; }},
      {"spec.record_length", kFiles, 0, static_cast<long long>(kRawMax),
       [](auto& s, const Idx& i) { return &s.specs[i[0]].record_length; }},
      {"spec.rule_count", kFiles, 0, state::kMaxRules - 1,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].rule_count; }},
      {"spec.page_count", kFiles, 0, state::kMaxPages,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].page_count; }},
      {"spec.field.type", kFields, 0, 9,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].fields[i[1]].type; }},
      {"spec.field.offset", kFields, 0, static_cast<long long>(kRawMax),
       [](auto& s, const Idx& i) { return &s.specs[i[0]].fields[i[1]].offset; }},
      {"spec.field.length", kFields, 0, static_cast<long long>(kRawMax),
       [](auto& s, const Idx& i) { return &s.specs[i[0]].fields[i[1]].length; }},
      {"spec.field.width", kFields, 0, 80,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].fields[i[1]].width; }},
      {"spec.page.field", kPositions, 0, state::kMaxFields - 1,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].pages[i[1]][i[2]].field; }},
      {"spec.page.row", kPositions, 0, 25,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].pages[i[1]][i[2]].row; }},
      {"spec.page.col", kPositions, 0, 80,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].pages[i[1]][i[2]].col; }},
      {"spec.rule.target", kRules, 0, state::kMaxFields - 1,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].rules[i[1]].target; }},
      {"spec.rule.first", kRules, 0, state::kMaxFields - 1,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].rules[i[1]].first; }},
      {"spec.rule.operation", kRules, 0, 255,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].rules[i[1]].operation; }},
      {"spec.rule.second", kRules, 0, state::kMaxFields - 1,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].rules[i[1]].second; }},
      {"image.int", kFields, kInt32Min, kInt32Max,
       [](auto& s, const Idx& i) { return &s.image[i[0]][i[1]].integer; }},
      {"channel.fd", kRecordChannels, -1, 65535,
       [](auto& s, const Idx& i) { return &s.channels[i[0]].fd; }},
      {"channel.record_length", kRecordChannels, 0, static_cast<long long>(kRawMax),
       [](auto& s, const Idx& i) { return &s.channels[i[0]].record_length; }},
      {"lock.fd", kNone, -1, 65535, [](auto& s, const Idx&) { return &s.lock_fd; }},
      {"counters.nt", kFiles, 0, 65535, [](auto& s, const Idx& i) { return &s.counters[i[0]].nt; }},
      {"counters.nx", kFiles, 0, 65535, [](auto& s, const Idx& i) { return &s.counters[i[0]].nx; }},
      {"counters.ix", kFiles, 0, 255, [](auto& s, const Idx& i) { return &s.counters[i[0]].ix; }},
      {"counters.mx", kFiles, 0, 65535, [](auto& s, const Idx& i) { return &s.counters[i[0]].mx; }},
      {"entry_length", kFiles, 3, 1024,
       [](auto& s, const Idx& i) { return &s.entry_length[i[0]]; }},
      {"help_topic", kNone, kInt16Min, kInt16Max,
       [](auto& s, const Idx&) { return &s.help_topic; }},
      {"mouse", kNone, kInt16Min, kInt16Max, [](auto& s, const Idx&) { return &s.mouse; }},
      {"display_page", kNone, kInt16Min, kInt16Max,
       [](auto& s, const Idx&) { return &s.display_page; }},
      {"fast_write", kNone, kInt16Min, kInt16Max,
       [](auto& s, const Idx&) { return &s.fast_write; }},
      {"request_code", kNone, kInt16Min, kInt16Max,
       [](auto& s, const Idx&) { return &s.request_code; }},
      {"return_flag", kNone, kInt16Min, kInt16Max,
       [](auto& s, const Idx&) { return &s.return_flag; }},
  };
  return items;
}

const std::vector<TextItem>& text_items() {
  static const std::vector<TextItem> items = {
      {"data_dir", kNone, kDataDirMax, false, [](auto& s, const Idx&) { return &s.data_dir; }},
      {"printer_device", kNone, kTextMax, true,
       [](auto& s, const Idx&) { return &s.printer_device; }},
      {"printer_start", kNone, kTextMax, true,
       [](auto& s, const Idx&) { return &s.printer_start; }},
      {"config_text", kConfigTexts, kTextMax, true,
       [](auto& s, const Idx& i) { return &s.config_texts[i[0]]; }},
      {"program_dir", kNone, kTextMax, false, [](auto& s, const Idx&) { return &s.program_dir; }},
      {"spec.field.label", kFields, 80, true,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].fields[i[1]].label; }},
      {"spec.field.picture", kFields, 80, true,
       [](auto& s, const Idx& i) { return &s.specs[i[0]].fields[i[1]].picture; }},
      {"image.raw", kFields, kRawMax, true,
       [](auto& s, const Idx& i) { return &s.image[i[0]][i[1]].raw; }},
      {"age_cutoff", kNone, 3, true, [](auto& s, const Idx&) { return &s.age_cutoff; }},
      {"charter_name", kNone, kTextMax, true, [](auto& s, const Idx&) { return &s.charter_name; }},
      {"edit_stamp", kNone, 3, true, [](auto& s, const Idx&) { return &s.edit_stamp; }},
      {"heading", kNone, kTextMax, true, [](auto& s, const Idx&) { return &s.heading; }},
      {"printer_end", kNone, kTextMax, true, [](auto& s, const Idx&) { return &s.printer_end; }},
      {"answer_key", kAnswerKeys, 2, true,
       [](auto& s, const Idx& i) { return &s.answer_keys[i[0]]; }},
      {"help_file", kNone, kTextMax, false, [](auto& s, const Idx&) { return &s.help_file; }},
  };
  return items;
}

const std::vector<RealItem>& real_items() {
  static const std::vector<RealItem> items = {
      {"image.real", kFields, [](auto& s, const Idx& i) { return &s.image[i[0]][i[1]].real; }},
  };
  return items;
}

const std::vector<HandleItem>& handle_items() {
  static const std::vector<HandleItem> items = {
      {"channel.handle", kRecordChannels, [](auto& h, const Idx& i) { return &h.channels[i[0]]; }},
      {"lock.handle", kNone, [](auto& h, const Idx&) { return &h.lock; }},
  };
  return items;
}

// parse_state refuses handle items in a file whose header gives a lower version than this.
constexpr int kFirstHandleVersion = 3;

// Calls fn(index) for every index of the item's ranges, in ascending order.
template <typename Fn>
void for_each_index(const Dims& d, Fn fn) {
  // Unused dimensions count as extent 1, so an item without indices gets exactly one call, with
  // {0, 0, 0}.
  Idx i{};
  const int n0 = d.count > 0 ? d.extent[0] : 1;
  const int n1 = d.count > 1 ? d.extent[1] : 1;
  const int n2 = d.count > 2 ? d.extent[2] : 1;
  for (int a = 0; a < n0; ++a)
    for (int b = 0; b < n1; ++b)
      for (int c = 0; c < n2; ++c) {
        // Adds the first index: for the record channels, a runs 0..5 and the callback sees 1..6.
        i = {d.first[0] + a, d.first[1] + b, d.first[2] + c};
        fn(i);
      }
}

const SharedState& defaults() {
  // One untouched state, made on first use, as the yardstick for what format_state may leave out.
  static const SharedState s{};
  return s;
}

// A text as it stands in the file: in double quotes, printable ASCII as itself,
// every other byte (and the quote and the backslash) as \xHH.
std::string quote(std::string_view text) {
  std::string out = "\"";
  // The loop variable is unsigned so that a byte such as 0xE9 prints as \xE9; as a negative char
  // it would be widened to an int and print eight digits. A line feed becomes \x0A, so a text can
  // never break its line, while a blank stays a blank.
  for (unsigned char ch : text) {
    if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\') {
      out += static_cast<char>(ch);
    } else {
      // Backslash, x, two digits and the closing NUL: five characters.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      out += hex;
    }
  }
  return out + "\"";
}

void put_key(std::string& out, std::string_view name, const Dims& d, const Idx& i) {
  // Ends with the blank that parts key and value, as in `spec.field.type 2 14 `; key_of builds the
  // same key without it.
  out += name;
  for (int k = 0; k < d.count; ++k) out += " " + std::to_string(i[k]);
  out += ' ';
}

int hex_digit(char ch) {
  // Takes lower-case digits as well, though quote writes upper-case ones. -1 stands for any other
  // character, which lets unquote detect a bad escape.
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// Reads a quoted text; "" error text on success.
std::string unquote(std::string_view token, std::string& out) {
  // The size test comes first: a lone quote would otherwise pass as both the opening and the
  // closing one.
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') return "text not in quotes";
  out.clear();
  // Runs between the outer quotes only. The accepted characters are the ones quote leaves as they
  // are, so everything else has to arrive escaped.
  for (std::size_t k = 1; k + 1 < token.size(); ++k) {
    const char ch = token[k];
    if (ch == '"') return "quote inside a text";
    if (ch != '\\') {
      if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F)
        return "unescaped control or high byte in a text";
      out += ch;
      continue;
    }
    // Keeps token[k + 3] inside the token. An escape one digit short, as in "\x4", passes this
    // test, but then the closing quote stands in the second digit's place and hex_digit turns it
    // down.
    if (k + 3 >= token.size() || token[k + 1] != 'x') return "bad escape in a text";
    const int hi = hex_digit(token[k + 2]);
    const int lo = hex_digit(token[k + 3]);
    if (hi < 0 || lo < 0) return "bad escape in a text";
    // \x41 gives 4 * 16 + 1 = 65, the letter A. The step of 3 below and the loop's own step
    // together pass over the four characters.
    out += static_cast<char>(hi * 16 + lo);
    k += 3;
  }
  return "";
}

bool parse_integer(std::string_view token, long long& value) {
  // 20 characters are enough for the longest value, the smallest long long with its minus sign.
  if (token.empty() || token.size() > 20) return false;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // The whole token must be used up, so `12x` fails, as does a number too large for a long long. A
  // leading plus sign fails too, because from_chars does not accept one.
  return ec == std::errc{} && end == token.data() + token.size();
}

// Splits off the next blank-separated token; texts in quotes may hold no blank
// unescaped, so the value is always the rest of the line.
std::string_view next_token(std::string_view& rest) {
  // Without a blank, find gives npos, the token is all that was left and rest becomes empty. Two
  // blanks in a row give an empty token, which parse_indices then refuses as a bad index.
  const auto blank = rest.find(' ');
  std::string_view token = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  return token;
}

// Reads the indices of an item from the line; "" on success.
std::string parse_indices(const Dims& d, std::string_view& rest, Idx& i) {
  for (int k = 0; k < d.count; ++k) {
    long long v = 0;
    if (!parse_integer(next_token(rest), v)) return "bad index";
    // The comparison is done on the long long, before the cast, so a huge index cannot wrap into
    // the range. For a record channel 1 to 6 pass, 0 and 7 do not.
    if (v < d.first[k] || v >= d.first[k] + d.extent[k]) return "index out of range";
    i[k] = static_cast<int>(v);
  }
  return "";
}

std::string key_of(std::string_view name, const Dims& d, const Idx& i) {
  // Made from the parsed indices, not from the text of the line, so `channel.fd 01` and
  // `channel.fd 1` have the same key and the second is noticed as a repeat.
  std::string key(name);
  for (int k = 0; k < d.count; ++k) key += " " + std::to_string(i[k]);
  return key;
}

// Whether an item of that name was read, at any indices.
bool was_seen(const std::set<std::string>& seen, std::string_view name) {
  // Keys are sorted, and a key with indices is the name followed by a blank, which sorts before
  // letters, digits and dots. The first key not below the name is therefore the name itself or its
  // lowest index, if there is one: `lock.handle`, or `channel.handle 1`.
  const auto it = seen.lower_bound(std::string(name));
  if (it == seen.end() || it->compare(0, name.size(), name) != 0) return false;
  // Rules out a longer name that merely begins the same way.
  return it->size() == name.size() || (*it)[name.size()] == ' ';
}

// The value of an item of each kind, from the rest of its line; "" on success, and
// the value is set only then.
std::string parse_value(const IntItem& item, std::string_view text, int& value) {
  long long v = 0;
  if (!parse_integer(text, v)) return "bad number";
  if (v < item.min || v > item.max) return "number out of range";
  value = static_cast<int>(v);
  return "";
}

std::string parse_value(const HandleItem&, std::string_view text, long long& value) {
  long long v = 0;
  if (!parse_integer(text, v)) return "bad number";
  if (v != -1 && (v < 1 || v > kInt32Max)) return "number out of range";
  value = v;
  return "";
}

std::string parse_value(const TextItem& item, std::string_view text, std::string& value) {
  std::string unquoted;
  if (auto e = unquote(text, unquoted); !e.empty()) return e;
  if (unquoted.size() > item.max_len) return "text too long";
  if (!item.allow_nul && unquoted.find('\0') != std::string::npos) return "NUL byte in a name";
  value = std::move(unquoted);
  return "";
}

std::string parse_value(const RealItem&, std::string_view text, double& value) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v))
    return "bad decimal number";
  value = v;
  return "";
}

// Reads the rest of an item line (its indices and value) into the item of that name
// among `items`: "" on success or what is wrong; nullopt when none there is so named.
template <typename Item, typename Holder>
std::optional<std::string> parse_into(const std::vector<Item>& items, std::string_view name,
                                      std::string_view rest, Holder& holder,
                                      std::set<std::string>& seen) {
  const auto item = std::find_if(items.begin(), items.end(),
                                 [&](const Item& it) { return it.name == name; });
  if (item == items.end()) return std::nullopt;
  Idx i{};
  if (auto e = parse_indices(item->dims, rest, i); !e.empty()) return e;
  if (!seen.insert(key_of(name, item->dims, i)).second) return "item given twice";
  return parse_value(*item, rest, item->at.write(holder, i));
}

// One item line into the state or its handles; "" on success.
std::string parse_item(std::string_view line, SharedState& s, Handles& h,
                       std::set<std::string>& seen) {
  std::string_view rest = line;
  const std::string_view name = next_token(rest);
  if (auto e = parse_into(int_items(), name, rest, s, seen)) return *e;
  if (auto e = parse_into(handle_items(), name, rest, h, seen)) return *e;
  if (auto e = parse_into(text_items(), name, rest, s, seen)) return *e;
  if (auto e = parse_into(real_items(), name, rest, s, seen)) return *e;
  return "unknown item";
}

// Whether the state names an open file by descriptor, or by handle.
bool names_descriptors(const SharedState& s) {
  // Looks at the lock and channels 1 to 6, the same places for which the item tables carry a
  // descriptor.
  bool any = s.lock_fd >= 0;
  for (int c = 1; c <= state::kFileCount; ++c) any = any || s.channels[c].fd >= 0;
  return any;
}

bool names_handles(const Handles& h) {
  // The same question for the handles, where anything below 0 counts as not open.
  bool any = h.lock >= 0;
  for (int c = 1; c <= state::kFileCount; ++c) any = any || h.channels[c] >= 0;
  return any;
}

// The checks that tie items together, so that no later use can index out of bounds.
std::string check_consistency(const SharedState& s, const Handles& h) {
  for (int f = 0; f < state::kFileCount; ++f) {
    const auto& spec = s.specs[f];
    // Goes through all 73 entries whatever field_count says. In a record of 100 bytes, offset 96
    // with length 4 just fits and length 5 does not. A specification left at its defaults passes,
    // as 0 + 0 is not above 0.
    for (int k = 0; k < state::kMaxFields; ++k) {
      const auto& field = spec.fields[k];
      // An empty field too: its offset is still where the record is cut.
      if (field.offset + field.length > spec.record_length)
        return "file " + std::to_string(f) + " field " + std::to_string(k) +
               " lies outside its record";
    }
    // Position 0 holds the page's count in `field`. The item's own range lets it go up to 72 like
    // any field number, but only positions up to 40 exist, so a count of 60 gets through
    // parse_item and is stopped here.
    for (int p = 0; p < state::kMaxPages; ++p)
      if (spec.pages[p][0].field >= state::kMaxPositions)
        return "file " + std::to_string(f) + " page " + std::to_string(p) +
               " has too many positions";
    // The same for rule 0, whose target is the number of rules: at most 20, though field numbers
    // go to 72.
    if (spec.rules[0].target >= state::kMaxRules)
      return "file " + std::to_string(f) + " has too many rules";
    const auto& channel = s.channels[f + 1];
    const long long handle = h.channels[f + 1];
    // Before the files are taken over, an open file shows up as a descriptor or as a handle,
    // depending on the host that wrote the state; the checks on lengths apply to both.
    const bool open = channel.fd >= 0 || handle >= 0;
    // 0, 1 and 2 are the standard input, output and error streams.
    if (channel.fd >= 0 && channel.fd < 3) return "record file on a standard descriptor";
    if (open && channel.record_length <= 0) return "open record file without a record length";
    if (s.lock_fd >= 0 && s.lock_fd == channel.fd)
      return "folder lock on a record file's descriptor";
    if (h.lock >= 0 && h.lock == handle) return "folder lock on a record file's handle";
    // Compared only when a specification is present; a record length of 0 there means that none
    // was handed over.
    if (open && spec.record_length > 0 && channel.record_length != spec.record_length)
      return "file " + std::to_string(f) +
             " is open with another record length than its specification's";
  }
  // One host wrote the state: it names its files one way.
  if (names_descriptors(s) && names_handles(h))
    return "open files named by descriptor and by handle";
  if (s.lock_fd >= 0 && s.lock_fd < 3) return "folder lock on a standard descriptor";
  // These dates are stored in 3 bytes; empty means not set.
  if (!s.age_cutoff.empty() && s.age_cutoff.size() != 3) return "age cut-off date is not 3 bytes";
  if (!s.edit_stamp.empty() && s.edit_stamp.size() != 3) return "edit stamp is not 3 bytes";
  return "";
}

template <typename Items, typename Fn>
void each_value(const Items& items, Fn fn) {
  // Visits items in table order and each item's indices in ascending order, which also fixes the
  // order of the lines format_state writes. The parser does not rely on that order.
  for (const auto& item : items) for_each_index(item.dims, [&](const Idx& i) { fn(item, i); });
}

template <typename Item>
void copy_items(const std::vector<Item>& items, const SharedState& from, SharedState& to) {
  each_value(items,
             [&](const Item& it, const Idx& i) { it.at.write(to, i) = it.at.read(from, i); });
}

// Copies every handed-over item from one state to another.
void copy_carried(const SharedState& from, SharedState& to) {
  copy_items(int_items(), from, to);
  copy_items(text_items(), from, to);
  copy_items(real_items(), from, to);
}

// A value as it stands in the file.
std::string value_text(int v) { return std::to_string(v); }

std::string value_text(long long v) { return std::to_string(v); }

std::string value_text(const std::string& v) { return quote(v); }

std::string value_text(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0);
  return std::string(buf, ec == std::errc{} ? end : buf);
}

void put_line(std::string& out, std::string_view name, const Dims& d, const Idx& i,
              const std::string& value) {
  put_key(out, name, d, i);
  out += value + "\n";
}

// The lines of a table's items. Indexed items still at their default value are left
// out: the big tables are mostly empty.
template <typename Item>
void put_items(std::string& out, const std::vector<Item>& items, const SharedState& s) {
  each_value(items, [&](const Item& it, const Idx& i) {
    const auto& value = it.at.read(s, i);
    if (it.dims.count > 0 && value == it.at.read(defaults(), i)) return;
    put_line(out, it.name, it.dims, i, value_text(value));
  });
}

}  // namespace

std::string format_state(const SharedState& s, const Handles& handles) {
  std::string out = std::string(kMagic) + " " + std::to_string(kStateFormatVersion) + "\n";
  put_items(out, int_items(), s);
  // A handle is written only for a file named by one.
  each_value(handle_items(), [&](const HandleItem& it, const Idx& i) {
    const long long handle = it.at.read(handles, i);
    if (handle >= 0) put_line(out, it.name, it.dims, i, value_text(handle));
  });
  put_items(out, text_items(), s);
  put_items(out, real_items(), s);
  out += std::string(kEnd) + "\n";
  return out;
}

std::string parse_state(std::string_view bytes, SharedState& into, Handles& handles) {
  if (bytes.size() > kStateFileMax) return "state file too large";
  // Everything is gathered in fresh objects, so a fault on any line leaves the caller's state and
  // handles untouched. An item missing from the file ends up at its default, not at the value the
  // caller had.
  SharedState parsed{};
  Handles parsed_handles;
  std::set<std::string> seen;
  std::size_t pos = 0;
  int line_no = 0;
  long long version = 0;
  bool ended = false;
  while (pos < bytes.size()) {
    const auto nl = bytes.find('\n', pos);
    // Every line needs its line feed, the last one too; a file cut in the middle of a line stops
    // here.
    if (nl == std::string_view::npos) return "last line not ended";
    const std::string_view line = bytes.substr(pos, nl - pos);
    pos = nl + 1;
    ++line_no;
    const std::string where = "line " + std::to_string(line_no) + ": ";
    if (line.size() > kLineMax) return where + "line too long";
    // Even an empty line after END is refused.
    if (ended) return where + "text after the end";
    if (line_no == 1) {
      std::string_view rest = line;
      if (next_token(rest) != kMagic) return "not a state file";
      if (!parse_integer(rest, version)) return "not a state file";
      // Older versions down to the oldest supported one are still read; what they must not contain
      // is checked after the loop, when all item names are known.
      if (version < kOldestStateFormatVersion || version > kStateFormatVersion)
        return "state file version " + std::to_string(version) + " not supported";
      continue;
    }
    if (line == kEnd) {
      ended = true;
      continue;
    }
    if (auto e = parse_item(line, parsed, parsed_handles, seen); !e.empty()) return where + e;
  }
  if (line_no == 0) return "empty state file";
  if (!ended) return "state file cut short";
  // The folder lock came in after version 1, and version 1 kept data_dir to 255 bytes; the item
  // tables carry the wider limits of the later versions.
  if (version == 1 && seen.count("lock.fd") != 0) return "lock.fd is not an item of version 1";
  if (version == 1 && parsed.data_dir.size() > kTextMax) return "data_dir too long";
  // Applies to handle items by name, whatever their index or value, so even a handle of -1 is
  // refused in an older file.
  for (const auto& item : handle_items())
    if (version < kFirstHandleVersion && was_seen(seen, item.name))
      return std::string(item.name) + " is not an item of version " + std::to_string(version);
  // Has to wait until all lines are read, since items may come in any order and a field can
  // precede its record length.
  if (auto e = check_consistency(parsed, parsed_handles); !e.empty()) return e;
  // From here on nothing can fail, so the caller gets either all carried items or none.
  copy_carried(parsed, into);
  handles = parsed_handles;
  return "";
}

std::string check_shapes(const SharedState& s, const FileShapes& shapes) {
  for (int f = 0; f < state::kFileCount; ++f) {
    // shapes is indexed by file number, while the channels below are one higher.
    const FileShape& shape = shapes[static_cast<std::size_t>(f)];
    const std::string file = std::string(shape.name);
    const int spec_length = s.specs[f].record_length;
    // A length of 0 is let through as a specification that was not handed over.
    if (spec_length != 0 && spec_length != shape.record_length)
      return file + " records of " + std::to_string(spec_length) + " bytes, not " +
             std::to_string(shape.record_length);
    const int channel_length = s.channels[f + 1].record_length;
    // Looks at descriptors only. receive_state calls this after take_handed_files, by which time
    // files named by handle have become descriptors too.
    if (s.channels[f + 1].fd >= 0 && channel_length != shape.record_length)
      return file + " open with records of " + std::to_string(channel_length) + " bytes";
    // The index entry sizes the tag browser's column on the screen.
    if (s.entry_length[f] != shape.entry_length)
      return file + " index entries of " + std::to_string(s.entry_length[f]) + " bytes, not " +
             std::to_string(shape.entry_length);
  }
  return "";
}

std::string check_channels(const SharedState& s, const FileShapes& shapes) {
  std::vector<struct stat> files;
  for (int c = 1; c <= state::kFileCount; ++c) {
    const int fd = s.channels[c].fd;
    if (fd < 0) continue;
    const std::string name = std::string(shapes[static_cast<std::size_t>(c - 1)].name) + ".DBR";
    struct stat st {};
    if (sys::fstat(fd, &st) != 0) return "record file " + name + " is not open";
    if (!S_ISREG(st.st_mode)) return "record file " + name + " is not a regular file";
    // Records are overwritten in place: on a descriptor for appending every write of a
    // record would land at the end of the file instead.
    const int access = sys::access_flags(fd);
    if (access < 0 || (access & O_ACCMODE) != O_RDWR)
      return "record file " + name + " is not open for reading and writing";
    if ((access & O_APPEND) != 0) return "record file " + name + " is open for appending";
    // The descriptor must be the file of that name, or a write would go to another.
    struct stat named {};
    const std::string path = sys::host_path(s.data_dir + name);
    if (sys::stat(path, &named) != 0 || !sys::same_file(named, st))
      return "channel " + std::to_string(c) + " is not " + name + " of the data folder";
    for (const struct stat& other : files)
      if (sys::same_file(other, st)) return "two channels on one file (" + name + ")";
    files.push_back(st);
  }
  return "";
}

std::string write_state_file(const SharedState& s) {
  if (sys::handed_by() == sys::HandedBy::Descriptor)
    return host::write_private_file(format_state(s));
  // The started program knows the files by their handles only.
  SharedState sent = s;
  Handles handles;
  for (int c = 1; c <= state::kFileCount; ++c) {
    if (s.channels[c].fd < 0) continue;
    handles.channels[c] = sys::handed_number(s.channels[c].fd);
    sent.channels[c].fd = -1;
  }
  if (s.lock_fd >= 0) handles.lock = sys::handed_number(s.lock_fd);
  sent.lock_fd = -1;
  return host::write_private_file(format_state(sent, handles));
}

namespace {

// Takes the open files the state names over as this process's descriptors; "" or what
// is wrong. A lock that does not come is taken afresh later (sys::FolderLock::adopt).
std::string take_handed_files(SharedState& s, const Handles& handles) {
  const bool by_handle = sys::handed_by() == sys::HandedBy::Handle;
  if (names_handles(handles) && !by_handle) return "files named by handle: unusable here";
  if (names_descriptors(s) && by_handle) return "files named by descriptor: unusable here";
  for (int c = 1; c <= state::kFileCount; ++c) {
    const long long number = by_handle ? handles.channels[c] : s.channels[c].fd;
    if (number < 0) continue;
    s.channels[c].fd = sys::take_handed(number);
    if (s.channels[c].fd < 0) return "record file of channel " + std::to_string(c) + " not open";
  }
  const long long lock = by_handle ? handles.lock : s.lock_fd;
  s.lock_fd = lock >= 0 ? sys::take_handed(lock) : -1;
  return "";
}

// The lock descriptor named in state bytes that were refused, read from its line alone:
// the rest of the state may be anything. -1 when none is named so, and on a host that
// hands handles (the caller let go of that lock before this program ran).
int named_lock_fd(std::string_view bytes) {
  if (sys::handed_by() != sys::HandedBy::Descriptor) return -1;
  constexpr std::string_view kLockLine = "\nlock.fd ";
  const std::size_t at = bytes.find(kLockLine);
  if (at == std::string_view::npos) return -1;
  const std::size_t start = at + kLockLine.size();
  const std::string_view number = bytes.substr(start, bytes.find('\n', start) - start);
  long long fd = -1;
  if (!parse_integer(number, fd) || fd < 3 || fd > 65535) return -1;
  return static_cast<int>(fd);
}

}  // namespace

Received receive_state(SharedState& s, const FileShapes& shapes) {
  const char* value = std::getenv(kStateVariable);
  if (value == nullptr) return {};
  const std::string path = value;
  // The variable is for this start only: never hand a stale one on.
  host::clear_variable(kStateVariable);
  const auto malformed = [](std::string problem) {
    return Received{Received::Kind::Malformed, std::move(problem)};
  };
  if (path.empty()) return malformed("no state file named");
  // A FIFO in the file's place is refused without waiting for a writer.
  sys::UniqueFd fd(sys::open_file(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return malformed("state file cannot be opened");
  struct stat st {};
  std::string bytes;
  const bool ok = sys::fstat(fd.get(), &st) == 0 &&
                  static_cast<std::size_t>(st.st_size) <= kStateFileMax;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    bytes.resize(sys::read_full(fd.get(), bytes.data(), bytes.size()).done);
  }
  fd.close_now();
  if (!ok) return malformed("state file is not a regular file of a sane size");
  const auto refused = [&](std::string problem) {
    Received got = malformed(std::move(problem));
    got.handed_lock_fd = named_lock_fd(bytes);
    return got;
  };
  SharedState received = s;
  Handles handles;
  if (auto e = parse_state(bytes, received, handles); !e.empty()) return refused(e);
  if (auto e = take_handed_files(received, handles); !e.empty()) return refused(e);
  if (auto e = check_shapes(received, shapes); !e.empty()) return refused(e);
  if (auto e = check_channels(received, shapes); !e.empty()) return refused(e);
  copy_carried(received, s);
  sys::unlink(path);
  return {Received::Kind::Valid, ""};
}

}  // namespace suite
