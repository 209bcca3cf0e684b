// The folder check: the files read once through the seam, then every check in turn.
#include "db/integrity.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "db/file_limits.h"
#include "db/integrity_view.h"
#include "db/records.h"
#include "db/replace_file.h"
#include "db/specs.h"
#include "state/shared_state.h"
#include "system/dos_path.h"
#include "system/path_parts.h"
#include "system/sys_io.h"

namespace db {
namespace integrity {
namespace {

// Reads a data folder's files into memory and checks them from those bytes alone. read_folder
// fills FolderBytes and notes the files it could not take in; folder_facts then derives counters,
// record layouts and index capacities from the charter's first record. check_folder and
// check_indexes both begin with these facts and gather their results in a Findings. The charter
// has to be whole: without it the counter, index and record checks have no limits to work with and
// are skipped. check_folder ends by sorting what was kept into file order.
constexpr int kLeagueMax = 16;

// Why a file that is there could not be taken in.
struct Unread {
  std::string kind;  // "" when it was
  std::string problem;
};

// A file of the folder: nullopt when it is not there, else its bytes.
Unread read_optional(const std::string& path, std::optional<std::string>& out) {
  struct stat st {};
  if (sys::stat(path, &st) != 0) {
    // A missing file is no failure here: kind stays empty and out is not set, so read_folder adds
    // no unread finding for it.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return {"unreadable", std::string("the file cannot be read: ") + std::strerror(errno)};
  }
  if (!S_ISREG(st.st_mode)) return {"not-a-file", "the file is not a regular file"};
  if (static_cast<std::uint64_t>(st.st_size) > largest_file_size(sys::base_name(path)))
    return {"too-large", "the file is larger than its format allows"};
  std::string bytes;
  if (int err = read_whole_file(path, bytes); err != 0)
    return {"unreadable", std::string("the file cannot be read: ") + std::strerror(err)};
  out = std::move(bytes);
  return {};
}

std::string without_trailing_blanks(std::string text) {
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

// r must be at least 1, since records are numbered from 1 and record r starts at (r - 1) x record
// length. With records of 100 bytes, record 3 starts at byte 200 and needs bytes 200 and 201 for
// its deletion mark.
bool FileFacts::deleted(int r) const {
  const auto at = static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(spec.record_length);
  // A record past the end of the data counts as deleted, so live_records does not count it.
  if (at + 2 > records.size()) return true;
  return is_deleted(records.substr(at, 2));
}

int FileFacts::live_records() const {
  int live = 0;
  for (int r = 2; r < nx; ++r) live += deleted(r) ? 0 : 1;
  return live;
}

std::string FileFacts::record(int r) const {
  const auto length = static_cast<std::size_t>(spec.record_length);
  const std::size_t at = static_cast<std::size_t>(r - 1) * length;
  std::string bytes = at < records.size() ? std::string(records.substr(at, length)) : std::string();
  // Pads a cut-off or absent record with blanks, so that unpacking gets its full length.
  bytes.resize(length, ' ');
  return bytes;
}

// The charter fields of each file's counters (CHARTER itself has none).
const CounterFields& counter_fields(int file) {
  // Rows follow the file numbers. A 0 in ix or mx means the charter holds no such counter;
  // folder_facts then uses order 1 or, for LEAGUE, the fixed capacity.
  static constexpr CounterFields kFields[state::kFileCount] = {
      {0, 0, 0, 0},
      {field::kCharterNtLg, field::kCharterNxLg, 0, 0},
      {field::kCharterNtTm, field::kCharterNxTm, 0, field::kCharterMxTm},
      {field::kCharterNtAd, field::kCharterNxAd, field::kCharterIxLg, field::kCharterMxAd},
      {field::kCharterNtPl, field::kCharterNxPl, field::kCharterIxPl, field::kCharterMxPl},
      {field::kCharterNtSp, field::kCharterNxSp, 0, field::kCharterMxSp},
  };
  return kFields[file];
}

std::string charter_label(int field) {
  std::string label(file_table(state::CHARTER).fields[static_cast<std::size_t>(field)].label);
  if (label.ends_with(": ")) label.resize(label.size() - 2);
  return label;
}

std::string record_file(int file) { return std::string(file_name(file)) + ".DBR"; }
std::string index_file(int file) { return std::string(file_name(file)) + ".DBI"; }
std::string deleted_file(int file) { return std::string(file_name(file)) + ".DEL"; }

std::string label_of(const state::FieldSpec& field) {
  std::string label = field.label;
  if (label.ends_with(": ")) label.resize(label.size() - 2);
  return without_trailing_blanks(label);
}

// Findings go file by file: CHARTER to SPONSORS, each its record, index and deleted-record
// file; KS.INI last.
int file_rank(std::string_view name) {
  constexpr std::string_view kExtensions[] = {".DBR", ".DBI", ".DEL"};
  for (int f = 0; f < state::kFileCount; ++f) {
    for (int e = 0; e < 3; ++e) {
      // Three ranks to a file: the .DBI of file 2 gets 2 x 3 + 1 = 7. With six files an unknown
      // name gets 18, after them all.
      if (name == std::string(file_name(f)) + std::string(kExtensions[e])) return f * 3 + e;
    }
  }
  return state::kFileCount * 3;
}

int le16_at(std::string_view bytes, std::size_t at) {
  if (at + 2 > bytes.size()) return 0;
  const auto low = static_cast<unsigned char>(bytes[at]);
  const auto high = static_cast<unsigned char>(bytes[at + 1]);
  // The two bytes are joined unsigned and then taken as signed, so FF FF gives -1 and a damaged
  // number can come out negative.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

// Counters as OPENCHARTER takes them: a next-record number of 0 is 2, an index order of
// 0 is 1, a capacity of 0 the table's default; LEAGUE always holds 16.
FolderFacts folder_facts(const FolderBytes& bytes) {
  FolderFacts facts;
  const int charter_length = db::record_length(state::CHARTER);
  std::string_view charter;
  if (bytes.records[state::CHARTER]) charter = *bytes.records[state::CHARTER];
  facts.charter_read = charter.size() >= static_cast<std::size_t>(charter_length);
  facts.charter = std::string(charter.substr(0, static_cast<std::size_t>(charter_length)));
  state::RecordImage image{};
  if (facts.charter_read) unpack_record(make_spec(state::CHARTER, 0), facts.charter, image);
  for (int f = 0; f < state::kFileCount; ++f) {
    FileFacts& file = facts.files[static_cast<std::size_t>(f)];
    const CounterFields& c = counter_fields(f);
    file.file = f;
    if (f == state::CHARTER) {
      file.nt = 1;
      file.nx = 2;
      file.mx = 1;
    } else {
      file.nt = image[static_cast<std::size_t>(c.nt)].integer;
      file.nx = image[static_cast<std::size_t>(c.nx)].integer;
      if (file.nx == 0) file.nx = 2;
      if (c.ix != 0) file.ix = image[static_cast<std::size_t>(c.ix)].integer;
      if (file.ix == 0) file.ix = 1;
      file.mx = f == state::LEAGUE ? kLeagueMax : image[static_cast<std::size_t>(c.mx)].integer;
    }
    file.spec = make_spec(f, file.mx);
    file.mx = file.spec.max_records;
    file.entry_length = file_table(f).entry_length;
    // A negative capacity becomes 0, and the upper bound is the number of whole entries the index
    // buffer holds: 65000 bytes with 100-byte entries would give 650.
    file.capacity = std::clamp(file.mx, 0, state::kIndexBufferMax / file.entry_length);
    if (bytes.records[static_cast<std::size_t>(f)])
      file.records = *bytes.records[static_cast<std::size_t>(f)];
    file.whole_records = static_cast<int>(file.records.size() /
                                          static_cast<std::size_t>(file.spec.record_length));
  }
  return facts;
}

}  // namespace integrity

void Findings::add(Finding finding) {
  ++total_;
  // The count rises before the comparison, so finding 20 of a file and kind is kept and finding 21
  // only counted.
  if (++counts_[{finding.file, finding.kind}] <= kKeptPerKind) kept_.push_back(std::move(finding));
}

void Findings::add_all(const Findings& other) {
  for (const Finding& f : other.kept_) add(f);
  for (const auto& [key, count] : other.counts_) {
    // add has already counted the kept ones, so only the rest is added here. With 25 in other, add
    // counts 20 and left_out is 5; if 15 were here before, the count becomes 40, of which 20 are
    // kept.
    const int left_out = count - std::min(count, kKeptPerKind);
    counts_[key] += left_out;
    total_ += left_out;
  }
}

void Findings::sort_kept(bool (*before)(const Finding&, const Finding&)) {
  std::stable_sort(kept_.begin(), kept_.end(), before);
}

void read_folder(const std::string& host_dir, FolderBytes& bytes) {
  // bytes should come in empty: unread is appended to, and a file that cannot be read leaves the
  // old content of its slot in place.
  auto read = [&](const std::string& name, std::optional<std::string>& out, Remedy remedy) {
    integrity::Unread why = integrity::read_optional(sys::host_path(host_dir + "/" + name), out);
    if (!why.kind.empty())
      bytes.unread.push_back({why.kind, name, 0, "", "", std::move(why.problem), remedy});
  };
  for (int f = 0; f < state::kFileCount; ++f) {
    const auto i = static_cast<std::size_t>(f);
    // Records are the source and come back only from a backup; indexes and deleted-record lists
    // are derived from them, so a reindex mends those.
    read(integrity::record_file(f), bytes.records[i], Remedy::RestoreBackup);
    if (f == state::CHARTER) continue;
    read(integrity::index_file(f), bytes.indexes[i], Remedy::Reindex);
    read(integrity::deleted_file(f), bytes.deleted[i], Remedy::Reindex);
  }
  integrity::read_optional(sys::host_path(host_dir + "/KS.INI"), bytes.ks_ini);
}

Findings check_folder(const FolderBytes& bytes, const CheckRules& rules) {
  const integrity::FolderFacts facts = integrity::folder_facts(bytes);
  Findings out;
  integrity::check_shape(bytes, facts, out);
  if (!facts.charter_read) return out;
  integrity::check_counters(facts, out);
  out.add_all(check_indexes(bytes, rules));
  integrity::check_records(facts, rules, out);
  // The sort is stable, so within one file the findings stay in the order of the checks above.
  out.sort_kept([](const Finding& a, const Finding& b) {
    return integrity::file_rank(a.file) < integrity::file_rank(b.file);
  });
  return out;
}

// An index or list that is missing or of the wrong size is reported by the shape check
// and rebuilt whole by a reindex; its entries are not examined. Nor are those of a file
// whose records are cut short.
Findings check_indexes(const FolderBytes& bytes, const CheckRules& rules) {
  const integrity::FolderFacts facts = integrity::folder_facts(bytes);
  Findings out;
  for (const Finding& f : bytes.unread) {
    if (!f.file.ends_with(".DBR")) out.add(f);
  }
  if (!facts.charter_read) return out;
  // CHARTER has no index or list, so the loop starts at LEAGUE. A next-record number of 11 needs
  // ten whole records, numbers 1 to 10; with nine the file is passed over. A number of 2 means no
  // data records, so the record file's size does not matter then.
  for (int f = state::LEAGUE; f < state::kFileCount; ++f) {
    const auto i = static_cast<std::size_t>(f);
    const integrity::FileFacts& file = facts.files[i];
    // A record file cut short, or a next-record number that hides every record, is put
    // back from a backup; a reindex would only make the index agree with the loss.
    if (file.nx < 2 || (file.nx > 2 && file.whole_records < file.nx - 1)) continue;
    const auto& index = bytes.indexes[i];
    // check_index cuts entries out at fixed offsets, so the size must match exactly first; the
    // deleted-record list needs no such test, because check_deleted_list judges its size itself.
    if (index && file.index_loads() && static_cast<long>(index->size()) == file.index_size()) {
      integrity::check_index(file, *bytes.indexes[i], rules, out);
    }
    if (bytes.deleted[i]) integrity::check_deleted_list(file, *bytes.deleted[i], out);
  }
  return out;
}

std::string_view remedy_name(Remedy remedy) {
  switch (remedy) {
    case Remedy::Reindex: return "reindex";
    case Remedy::RestoreBackup: return "restore-backup";
    case Remedy::EditRecord: return "edit-record";
    case Remedy::RecalcAges: return "recalc-ages";
  }
  // Reached only by a value outside the enum.
  return "";
}

}  // namespace db
