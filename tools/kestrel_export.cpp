// kestrel-export DATA_DIR FILE [OUTPUT]: one record file of a data directory as CSV.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "csv.h"
#include "db/field_text.h"
#include "db/records.h"
#include "db/specs.h"
#include "db/suite_names.h"
#include "export_form.h"
#include "system/dos_path.h"
#include "system/shown_path.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace {

// Turns one file of fixed-length records into CSV text. main checks the arguments, export_csv
// builds the whole text in memory, and only then is an Output made and written, so a failed read
// leaves an existing output file as it was. export_csv takes its record range from the charter
// through next_record, reads through RecordFile and decodes the live records with the file's spec.
// Output opens its target, compares it with the data files and truncates it last. Problems are
// thrown as Failure and become exit status 1 in main.
constexpr int kStandardOutput = 1;

constexpr std::string_view kUsage =
    "usage: kestrel-export DATA_DIR FILE [OUTPUT]\n"
    "\n"
    "Writes one record file of a data directory as CSV (RFC 4180): a header, then\n"
    "the live records in record-number order. FILE is CHARTER, LEAGUE, TEAMS,\n"
    "ADULTS, PLAYER or SPONSORS. The first column, RECORD, is the record number as\n"
    "the screens show it (the charter record is 0); then one column per field, headed\n"
    "by its label, a label that repeats within the file numbered from its second use\n"
    "on (PH, PH (2), PH (3)). Dates are MM/DD/YYYY (a two-digit year YY is 20YY\n"
    "unless that is after this year, else 19YY), numbers plain decimals, texts UTF-8;\n"
    "a text that starts with = + - or @ gets a leading single quote, so that\n"
    "spreadsheets show it as text and never run it (and so does one that starts with\n"
    "a single quote before one of those). kestrel-import reads the CSV back.\n"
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

// Carries a finished message up to main. It does not derive from std::exception, so main needs a
// separate handler for it.
struct Failure {
  std::string message;
};

// A record file opened for reading only, closed when the owner goes.
class RecordFile {
 public:
  // The length is the record size in bytes and must not be 0, since the file size is divided by
  // it. Only a regular file is taken, because the record count comes from its size.
  RecordFile(const std::string& path, int length) : path_(path), length_(length) {
    fd_ = sys::open_file(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw Failure{"cannot open " + path + ": " + sys::open_error_text(errno)};
    struct stat st {};
    if (sys::fstat(fd_, &st) != 0)
      throw Failure{"cannot read " + path + ": " + std::strerror(errno)};
    if (!S_ISREG(st.st_mode)) throw Failure{path + " is not a record file"};
    // Whole records only: a tail shorter than one record is not counted, so 1050 bytes at 100 a
    // record give 10.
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
    // Records are numbered from 1 in the file: record 3 at 100 bytes each starts at offset 200.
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

// The charter's next-record number of the file; 0 counts as an empty file.
int next_record(const std::string& dir, int file) {
  RecordFile charter(record_path(dir, state::CHARTER), db::record_length(state::CHARTER));
  if (charter.records() < 1) throw Failure{"the charter record is missing in " + dir};
  state::RecordImage image{};
  db::unpack_record(db::make_spec(state::CHARTER, 0), charter.read(1), image);
  // The table is indexed by file number, and its charter slot is only a filler: export_csv does
  // not ask for the charter's own counter.
  int nx = image[static_cast<std::size_t>(kNextRecordField[file])].integer;
  // With 2 the caller's last record becomes 1, which lies before its first, so its loop does not
  // run.
  return nx == 0 ? 2 : nx;
}

std::string export_csv(const std::string& dir, int file) {
  const state::FileSpec spec = db::make_spec(file, 0);
  std::string csv;
  tools::add_csv_row(csv, tools::column_labels(file));
  RecordFile records(record_path(dir, file), spec.record_length);
  // In the charter file only record 1 is read. In the others reading starts at 2 and ends before
  // the next free number: a counter of 5 gives records 2 to 4, shown as 1 to 3.
  int first = file == state::CHARTER ? 1 : 2;
  int last = file == state::CHARTER ? 1 : next_record(dir, file) - 1;
  // The counter may promise more than the file holds; reading stops at the last whole record.
  if (last > records.records()) last = records.records();
  for (int r = first; r <= last; ++r) {
    std::string bytes = records.read(r);
    // A deleted record leaves a gap in the RECORD column: with record 3 deleted, 2 to 4 come out
    // as 1 and 3. The charter is not tested for deletion.
    if (file != state::CHARTER && db::is_deleted(bytes)) continue;
    state::RecordImage image{};
    db::unpack_record(spec, bytes, image);
    std::vector<std::string> fields{std::to_string(r - 1)};
    // last_field is included, so a row has last_field + 2 cells with RECORD. They must stay in the
    // order of the labels that column_labels gave the header.
    for (int f = 0; f <= spec.last_field; ++f) {
      const state::FieldSpec& field = spec.fields[static_cast<std::size_t>(f)];
      fields.push_back(
          tools::field_cell(field.type, db::value_text(field, image[static_cast<std::size_t>(f)])));
    }
    tools::add_csv_row(csv, fields);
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
    // Only names the suite uses are compared, so another file in the data folder may be the
    // output.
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
    // Cut only after the check above. Without this a 200-byte CSV written over a 500-byte file
    // would leave the last 300 old bytes.
    if (sys::ftruncate(fd_, 0) != 0)
      throw Failure{"cannot write " + path_ + ": " + std::strerror(errno)};
  }
  ~Output() {
    if (fd_ >= 0) sys::close(fd_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Call it once: for a named file it closes the descriptor and sets fd_ to -1, which a second
  // call would take for standard output.
  void write(const std::string& csv) {
    const int fd = fd_ >= 0 ? fd_ : kStandardOutput;
    const sys::IoResult r = sys::write_all(fd, csv.data(), csv.size());
    const char* where = fd_ >= 0 ? path_.c_str() : "the output";
    if (r.error != 0)
      throw Failure{std::string("cannot write ") + where + ": " + std::strerror(r.error)};
    if (fd_ >= 0) {
      // Close can report a write error that was held back, so its result counts. fd_ is cleared
      // before the throw, so that the destructor does not close it again.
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
  int file = tools::file_number(std::string(args[1]));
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
