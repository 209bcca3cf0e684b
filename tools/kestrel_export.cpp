// kestrel-export DATA_DIR FILE [OUTPUT]: one record file of a data directory as CSV.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "db/records.h"
#include "db/specs.h"
#include "db/suite_names.h"
#include "db/utf8_text.h"
#include "system/dos_path.h"
#include "system/shown_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"
#include "toolkit/datestr.h"

namespace {

constexpr int kStandardOutput = 1;

constexpr std::string_view kUsage =
    "usage: kestrel-export DATA_DIR FILE [OUTPUT]\n"
    "\n"
    "Writes one record file of a data directory as CSV (RFC 4180): a header of the\n"
    "field labels, then the live records in record-number order. FILE is CHARTER,\n"
    "LEAGUE, TEAMS, ADULTS, PLAYER or SPONSORS. Dates are MM/DD/YYYY (a two-digit\n"
    "year YY is 20YY unless that is after this year, else 19YY), numbers plain\n"
    "decimals, texts UTF-8; a text that starts with = + - or @ gets a leading\n"
    "single quote, so that spreadsheets show it as text and never run it.\n"
    "Without OUTPUT, or with OUTPUT -, the CSV goes to standard output.\n"
    "The data files are only read: an OUTPUT that is one of them is refused.\n"
    "Options: --help this text, --version the program's version.\n";

// The next-record number fields of the charter record, by file.
constexpr int kNextRecordField[] = {0,
                                    db::field::kCharterNxLg,
                                    db::field::kCharterNxTm,
                                    db::field::kCharterNxAd,
                                    db::field::kCharterNxPl,
                                    db::field::kCharterNxSp};

struct Failure {
  std::string message;
};

// A record file opened for reading only, closed when the owner goes.
class RecordFile {
 public:
  RecordFile(const std::string& path, int length) : path_(path), length_(length) {
    fd_ = sys::open_file(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw Failure{"cannot open " + path + ": " + sys::open_error_text(errno)};
    struct stat st {};
    if (sys::fstat(fd_, &st) != 0)
      throw Failure{"cannot read " + path + ": " + std::strerror(errno)};
    if (!S_ISREG(st.st_mode)) throw Failure{path + " is not a record file"};
    records_ = static_cast<int>(st.st_size / length_);
  }
  ~RecordFile() {
    if (fd_ >= 0) sys::close(fd_);
  }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int records() const { return records_; }
  std::string read(int record) const {
    std::string bytes(static_cast<std::size_t>(length_), ' ');
    off_t at = static_cast<off_t>(record - 1) * length_;
    sys::IoResult r = sys::pread_full(fd_, bytes.data(), bytes.size(), at);
    if (r.error != 0) throw Failure{"cannot read " + path_ + ": " + std::strerror(r.error)};
    return bytes;
  }

 private:
  std::string path_;
  int length_;
  int fd_ = -1;
  int records_ = 0;
};

std::string record_path(const std::string& dir, int file) {
  return sys::host_path(sys::in_folder(dir, std::string(db::file_name(file)) + ".DBR"));
}

// The file number of a name such as "player" or "PLAYER.DBR"; -1 when none.
int file_number(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name.ends_with(".DBR")) name.resize(name.size() - 4);
  for (int f = 0; f < state::kFileCount; ++f) {
    if (db::file_name(f) == name) return f;
  }
  return -1;
}

std::string trailing_blanks_cut(std::string text) {
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

int this_year() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// MM/DD/YYYY; no date is empty; bytes that are no date stay as the form shows them.
std::string date_text(const std::string& stored) {
  if (stored.size() < 3) return "";
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(stored[i]); };
  int yy = byte(0);
  int month = byte(1);
  int day = byte(2);
  if (yy == 0 && month == 0 && day == 0) return "";
  if (yy > 99 || month < 1 || month > 12 || day < 1 || day > 31) return toolkit::DATESTR(stored);
  int year = 2000 + yy <= this_year() ? 2000 + yy : 1900 + yy;
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", month, day, year);
  return text;
}

// The shortest decimal that reads back as the same double, never in exponent form.
std::string decimal_text(double value) {
  if (!std::isfinite(value)) return "";
  if (value == 0.0) return "0";
  char text[400];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (ec != std::errc{}) return "";
  return std::string(text, end);
}

// A text a spreadsheet would take for a formula starts with one of these; such a cell is
// written after a single quote, which spreadsheets show as text. (A tab or carriage
// return, the other formula starts, never begins a cell: the PC character set turns
// them into glyphs.)
bool reads_as_formula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos;
}

std::string text_cell(std::string text) { return reads_as_formula(text) ? "'" + text : text; }

std::string field_text(const state::FieldSpec& field, const state::FieldValue& value) {
  switch (field.type) {
    case state::kTypeDate:
    case state::kTypeStamp: return date_text(value.raw);
    case state::kTypeInteger:
    case state::kTypeWhole: return std::to_string(value.integer);
    case state::kTypeMoney:
    case state::kTypeDecimal:
    case state::kTypeComputed: return decimal_text(value.real);
    default: return text_cell(db::utf8_text(trailing_blanks_cut(value.raw)));
  }
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

void add_row(std::string& csv, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) csv.push_back(',');
    csv += csv_field(fields[i]);
  }
  csv += "\r\n";
}

std::vector<std::string> header(const state::FileSpec& spec) {
  std::vector<std::string> labels;
  for (int f = 0; f <= spec.last_field; ++f) {
    std::string label = spec.fields[static_cast<std::size_t>(f)].label;
    if (label.ends_with(": ")) label.resize(label.size() - 2);
    labels.push_back(db::utf8_text(label));
  }
  return labels;
}

// The charter's next-record number of the file; 0 counts as an empty file.
int next_record(const std::string& dir, int file) {
  RecordFile charter(record_path(dir, state::CHARTER), db::record_length(state::CHARTER));
  if (charter.records() < 1) throw Failure{"the charter record is missing in " + dir};
  state::RecordImage image{};
  db::unpack_record(db::make_spec(state::CHARTER, 0), charter.read(1), image);
  int nx = image[static_cast<std::size_t>(kNextRecordField[file])].integer;
  return nx == 0 ? 2 : nx;
}

std::string export_csv(const std::string& dir, int file) {
  const state::FileSpec spec = db::make_spec(file, 0);
  std::string csv;
  add_row(csv, header(spec));
  RecordFile records(record_path(dir, file), spec.record_length);
  int first = file == state::CHARTER ? 1 : 2;
  int last = file == state::CHARTER ? 1 : next_record(dir, file) - 1;
  if (last > records.records()) last = records.records();
  for (int r = first; r <= last; ++r) {
    std::string bytes = records.read(r);
    if (file != state::CHARTER && db::is_deleted(bytes)) continue;
    state::RecordImage image{};
    db::unpack_record(spec, bytes, image);
    std::vector<std::string> fields;
    for (int f = 0; f <= spec.last_field; ++f) {
      fields.push_back(
          field_text(spec.fields[static_cast<std::size_t>(f)], image[static_cast<std::size_t>(f)]));
    }
    add_row(csv, fields);
  }
  return csv;
}

// True when the descriptor's file is one of the suite's files in the data folder, under
// whatever name or link it was reached.
bool is_data_file(const std::string& dir, int fd) {
  struct stat out {};
  if (sys::fstat(fd, &out) != 0 || !S_ISREG(out.st_mode)) return false;
  std::vector<std::string> names;
  if (sys::list_dir(sys::host_path(dir), names) != 0) return false;
  for (const std::string& name : names) {
    if (!db::is_suite_name(name)) continue;
    struct stat data {};
    if (sys::stat(sys::in_folder(sys::host_path(dir), name), &data) != 0) continue;
    if (sys::same_file(data, out)) return true;
  }
  return false;
}

// Standard output, or the named file opened without truncating it, so that a data file
// (under another name or through a link) is refused before any byte of it changes.
class Output {
 public:
  Output(const std::string& dir, const std::string& path) : path_(path) {
    if (path_ == "-") {
      if (is_data_file(dir, kStandardOutput))
        throw Failure{"standard output is a data file of " + dir};
      return;
    }
    fd_ = sys::open(path_, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) throw Failure{"cannot write " + path_ + ": " + std::strerror(errno)};
    if (is_data_file(dir, fd_))
      throw Failure{path_ + " is a data file of " + dir + ": not overwritten"};
    if (sys::ftruncate(fd_, 0) != 0)
      throw Failure{"cannot write " + path_ + ": " + std::strerror(errno)};
  }
  ~Output() {
    if (fd_ >= 0) sys::close(fd_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(const std::string& csv) {
    const int fd = fd_ >= 0 ? fd_ : kStandardOutput;
    const sys::IoResult r = sys::write_all(fd, csv.data(), csv.size());
    const char* where = fd_ >= 0 ? path_.c_str() : "the output";
    if (r.error != 0)
      throw Failure{std::string("cannot write ") + where + ": " + std::strerror(r.error)};
    if (fd_ >= 0) {
      const int closed = sys::close(fd_);
      fd_ = -1;
      if (closed != 0) throw Failure{"cannot write " + path_ + ": " + std::strerror(errno)};
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (auto done = tools::answer_help_or_version("kestrel-export", kUsage, argc, argv)) return *done;
  if (auto option = tools::unknown_option(argc, argv, {})) {
    return tools::refuse_command_line("kestrel-export", "unknown option " + *option, kUsage);
  }
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() < 2 || args.size() > 3 || args[0].starts_with("-")) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  int file = file_number(std::string(args[1]));
  if (file < 0) {
    std::fprintf(
        stderr,
        "kestrel-export: unknown file %s (CHARTER, LEAGUE, TEAMS, ADULTS, PLAYER or SPONSORS)\n",
        argv[2]);
    return 2;
  }
  try {
    const std::string csv = export_csv(argv[1], file);
    Output output(argv[1], args.size() == 3 ? argv[3] : "-");
    output.write(csv);
  } catch (const Failure& f) {
    std::fprintf(stderr, "kestrel-export: %s\n", f.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrel-export: %s\n", e.what());
    return 1;
  }
  return 0;
}
