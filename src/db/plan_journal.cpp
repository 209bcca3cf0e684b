// The plan's journal as text: a header, one line per item, and a checksum at its end,
// so that a journal that was cut or damaged is never taken for a plan.
#include "db/plan_journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "db/backup.h"
#include "db/replace_file.h"
#include "db/specs.h"
#include "state/file_spec.h"
#include "system/path_parts.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace db {
namespace {

// A PlanJournal is turned into text and read back here. journal_text writes the lines in the fixed
// order in which parse expects them, then a checksum over all that stands before it.
// read_plan_journal checks that last line before parse sees the rest, so a change to the layout
// has to be made in both functions. Record images travel as hex digits, because blanks or line
// ends among their bytes would otherwise break up the words and lines.
constexpr std::string_view kHeader = "KESTREL PLAN 1";

// The byte goes through unsigned char because a negative char would shift to a negative index into
// kDigits; byte 0xE9 gives "e9".
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "4a" gives 4 * 16 + 10 = 74. On false, bytes may hold the part converted so far.
bool unhex(std::string_view text, std::string& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

std::string crc_text(std::string_view text) {
  char out[16];
  std::snprintf(out, sizeof out, "%08x", static_cast<unsigned>(crc32(text)));
  return out;
}

// The job goes in as it is, so it must be free of line breaks, which apply_plan sees to with
// one_line.
std::string journal_text(const PlanJournal& journal) {
  std::string text = std::string(kHeader) + "\njob " + journal.job + "\nbackup " + journal.backup +
                     "\nreindex";
  for (int f : journal.reindexed) text += " " + std::to_string(f);
  text += "\n";
  for (const PlanRecord& r : journal.records) {
    text += "record " + std::to_string(r.file) + " " + std::to_string(r.place) + " " +
            hex(r.before) + " " + hex(r.after) + "\n";
  }
  return text + "end " + crc_text(text) + "\n";
}

bool valid_file(int file) { return file >= 0 && file < state::kFileCount; }

// One "record" line into the journal; false when it is no such line.
bool read_record_line(std::istringstream& line, PlanJournal& journal) {
  PlanRecord r;
  std::string before;
  std::string after;
  if (!(line >> r.file >> r.place >> before >> after) || !valid_file(r.file) || r.place < 1)
    return false;
  const auto length = static_cast<std::size_t>(record_length(r.file));
  // OpenRecords::write multiplies the place by the image's size to find its offset, so an image of
  // another length would land in the wrong spot.
  if (!unhex(before, r.before) || !unhex(after, r.after) || r.before.size() != length ||
      r.after.size() != length) {
    return false;
  }
  journal.records.push_back(std::move(r));
  return true;
}

// The lines between the header and the checksum.
bool parse(const std::string& body, PlanJournal& journal) {
  std::istringstream lines(body);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return false;
  if (!std::getline(lines, line) || !line.starts_with("job ")) return false;
  journal.job = line.substr(4);
  if (!std::getline(lines, line) || !line.starts_with("backup ")) return false;
  journal.backup = line.substr(7);
  if (!std::getline(lines, line) || !line.starts_with("reindex")) return false;
  std::istringstream files(line.substr(7));
  for (int f = 0; files >> f;) {
    if (!valid_file(f) || f == state::CHARTER) return false;
    journal.reindexed.push_back(f);
  }
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "record" || !read_record_line(words, journal)) return false;
  }
  // Without the folder's name there would be no backup to undo the plan from.
  return !journal.backup.empty();
}

}  // namespace

std::string plan_journal_path(const std::string& data_dir) {
  return data_dir + "/" + std::string(kBackupDir) + "/" + std::string(kPlanJournalName);
}

int write_plan_journal(const std::string& data_dir, const PlanJournal& journal) {
  return replace_file(plan_journal_path(data_dir), journal_text(journal));
}

std::string read_plan_journal(const std::string& data_dir, PlanJournal& journal) {
  const std::string path = plan_journal_path(data_dir);
  sys::UniqueFd in(sys::open_file(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (in.get() < 0) return "cannot open " + path + ": " + sys::open_error_text(errno);
  struct stat st {};
  if (sys::fstat(in.get(), &st) != 0) return "cannot read " + path + ": " + std::strerror(errno);
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  const sys::IoResult r = sys::pread_full(in.get(), text.data(), text.size(), 0);
  if (r.error != 0) return "cannot read " + path + ": " + std::strerror(r.error);
  text.resize(r.done);
  // The last "end " is the one wanted, since a job such as "weekend run" holds the same four
  // characters.
  const std::size_t end = text.rfind("end ");
  journal = PlanJournal{};
  // The order matters: substr would throw on npos, and parse runs only on text whose checksum
  // holds. The whole tail is compared, line end included, so a cut last line or bytes after it
  // count as damage.
  if (end == std::string::npos ||
      text.substr(end) != "end " + crc_text(text.substr(0, end)) + "\n" ||
      !parse(text.substr(0, end), journal)) {
    return path + " is damaged";
  }
  return "";
}

bool plan_needs_backup(const std::string& data_dir, const std::string& folder) {
  struct stat st {};
  if (sys::stat(plan_journal_path(data_dir), &st) != 0) return false;
  PlanJournal journal;
  // An unreadable journal answers for any folder before journal.backup is looked at, as that name
  // can't be relied on then.
  return !read_plan_journal(data_dir, journal).empty() || journal.backup == folder;
}

int remove_plan_journal(const std::string& data_dir) {
  const std::string path = plan_journal_path(data_dir);
  if (sys::unlink(path) != 0) return errno;
  // Flushing the directory makes the removal last through a crash; a journal that came back would
  // have its plan written again over later edits.
  sys::UniqueFd dir(sys::open(sys::directory_of(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return errno;
  return sys::fsync(dir.get()) == 0 ? 0 : errno;
}

}  // namespace db
