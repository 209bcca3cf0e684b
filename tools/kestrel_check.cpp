// kestrel-check [--json] DATA_DIR: a read-only health report of a data folder.
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_info.h"
#include "batch/league_age.h"
#include "command_line.h"
#include "db/backup.h"
#include "db/integrity.h"
#include "db/specs.h"
#include "selection/sort_selection.h"
#include "state/shared_state.h"
#include "system/shown_path.h"
#include "system/sys_io.h"

namespace {

// Checks a data folder and prints what is wrong as text or JSON. main reads the folder into memory
// and hands it to the integrity check, with two callbacks that borrow the age rule and the sort
// code of the jobs. It then looks up a backup for the findings that need one, and this must be
// done before either report is built, because both take the backup names from that map. Both forms
// share the remedy wording and the totals per kind. The exit status follows from the findings.
constexpr std::string_view kUsage =
    "usage: kestrel-check [--json] DATA_DIR\n"
    "\n"
    "Reads the data folder (it writes nothing) and reports, file by file, what is not\n"
    "sound: missing or misshapen files, record counters that disagree with the files,\n"
    "index entries and deleted-record lists that disagree with the records, and record\n"
    "contents that no program should have written. Each problem names its remedy; a\n"
    "summary ends the report. --json gives the same findings in the form documented in\n"
    "kestrel-check(1), on Windows in kestrel-check.txt beside the program.\n"
    "\n"
    "Exit status: 0 sound, 1 problems found, 2 bad arguments or a folder that cannot be read.\n";

// The age rule of the league-age job, on a record image of its own.
db::AgeVerdict league_age(const state::RecordImage& player, std::string_view cutoff) {
  // Set up on the first call and used again for each later one, so the spec is made just once. The
  // calls share this state and must not run at the same time.
  static state::SharedState st = [] {
    state::SharedState s;
    s.specs[state::PLAYER] = db::make_spec(state::PLAYER, 0);
    return s;
  }();
  st.image[state::PLAYER] = player;
  st.age_cutoff = std::string(cutoff);
  db::AgeVerdict verdict;
  switch (batch::apply_age_rule(st)) {
    case batch::AgeOutcome::BornAfterCutoff: verdict.born_after_cutoff = true; break;
    case batch::AgeOutcome::Set:
      verdict.league_age = st.image[state::PLAYER][db::field::kPlayerLgAge].raw;
      break;
    // The verdict stays as it was constructed: no age and no complaint about the cut-off.
    case batch::AgeOutcome::NoBirthDate: break;
  }
  return verdict;
}

// An entry key of sort order 1 rearranged into another order by the sort selection.
std::optional<std::string> order_key(int file, int order, std::string_view key) {
  const auto orders = selection::sort_definitions(file);
  // Orders count from 1, so order 2 is orders[1]. A number outside the list gives no key instead
  // of reading past the end.
  if (order < 1 || order > static_cast<int>(orders.size())) return std::nullopt;
  const int length = db::file_table(file).entry_length;
  std::vector<std::uint8_t> entry(key.begin(), key.end());
  // The sort code works on whole entries, so the key is filled up with zero bytes to the entry
  // length.
  entry.resize(static_cast<std::size_t>(length), 0);
  selection::rebuild_entries(entry, 1, length, orders[0],
                             orders[static_cast<std::size_t>(order - 1)], db::make_spec(file, 0));
  // The last two bytes of an entry are not part of the key. With an entry length of 40, for
  // example, the key returned has 38 bytes.
  return std::string(entry.begin(), entry.end() - 2);
}

// The newest intact backup that holds the file, or "".
std::string newest_backup_with(const std::string& dir, const std::string& file) {
  const std::vector<std::string> folders = db::list_backups(dir);
  // Walks from the back, which relies on list_backups putting the newest last.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    db::BackupInfo info;
    // A non-empty answer is a complaint about the backup, so the search goes on to an older one.
    if (!db::check_backup(dir, *it, info).empty()) continue;
    for (const db::BackupFile& f : info.files) {
      if (f.name == file && f.present) return *it;
    }
  }
  return "";
}

struct Report {
  std::string dir;
  db::Findings findings;
  // Has an entry for each kept finding whose remedy is a restore, "" when no backup was found. The
  // reports use at(), which throws if the entry is missing.
  std::map<std::string, std::string> backups;  // record file -> newest backup holding it
};

std::string remedy_text(const Report& report, const db::Finding& f) {
  switch (f.remedy) {
    case db::Remedy::Reindex: return "run Reindex All Files in kestrel (the Reindex menu)";
    case db::Remedy::RestoreBackup: {
      const std::string& backup = report.backups.at(f.file);
      if (backup.empty())
        return "no backup in BACKUP/ holds " + f.file + ": put back a copy of your own";
      return "restore the backup " + backup + " with: " + base::command_name("kestrel-restore") +
             " " + report.dir + " " + backup;
    }
    case db::Remedy::EditRecord:
      // Tested before the file name, so a charter finding of this kind also gets the advice to
      // delete records.
      if (f.kind == "over-capacity")
        return "delete the records no longer needed in HARRIER, the suite's main program";
      if (f.file == "CHARTER.DBR")
        return "edit the charter record in HARRIER or PLOVER, the suite's other programs";
      return "edit the record in HARRIER, the suite's main program";
    case db::Remedy::RecalcAges:
      return "run Recalc Player League Ages in kestrel (the GlobalEdit menu)";
  }
  return "";
}

// The findings of each kind, kept or not.
std::map<std::string, int> counts_by_kind(const db::Findings& findings) {
  std::map<std::string, int> counts;
  // Adds up over the files: 3 of a kind in one file and 2 in another give 5.
  for (const auto& [key, count] : findings.counts()) counts[key.second] += count;
  return counts;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;   // the second byte's range, narrowed against overlong forms,
  unsigned char high = 0xBF;  // surrogates and code points past U+10FFFF
  // 80 to C1 and F5 to FF cannot start a sequence and fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  // E0 9F BF, for instance, would spell U+07FF, which DF BF already does, so after E0 the second
  // byte starts at A0.
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  // The length is tested first, so that a sequence cut off at the end of the text is not read past
  // it.
  if (i + length > text.size() || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
}

// A JSON string: quotes, backslashes and control characters escaped, and each byte that
// is not part of well-formed UTF-8 (a folder name may hold any bytes) given as U+FFFD.
std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    const std::size_t length = utf8_length(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Steps over one byte only, so that a good character right after a bad byte survives: C3 41
      // gives U+FFFD and then A.
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", u);
      out += code;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  out.push_back('"');
  return out;
}

std::string json_or_null(std::string_view text) {
  return text.empty() ? "null" : json_string(text);
}

// Past kKeptPerKind of a file and kind, how many were left out.
std::string json_left_out(const db::Findings& findings) {
  std::string out = "[";
  for (const auto& [key, count] : findings.counts()) {
    if (count <= db::kKeptPerKind) continue;
    // A size of 1 means that only the bracket is there, so the first entry gets no comma.
    out += (out.size() == 1 ? "\n" : ",\n");
    out += "    {\"file\": " + json_string(key.first) + ", \"kind\": " + json_string(key.second) +
           ", \"count\": " + std::to_string(count - db::kKeptPerKind) + "}";
  }
  return out + (out.size() == 1 ? "]" : "\n  ]");
}

std::string json_report(const Report& report) {
  const std::vector<db::Finding>& kept = report.findings.kept();
  std::string out = "{\n  \"format\": 1,\n  \"folder\": " + json_string(report.dir) +
                    ",\n  \"sound\": " + (report.findings.empty() ? "true" : "false") +
                    ",\n  \"findings\": [";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const db::Finding& f = kept[i];
    // Other remedies have no entry in the backup map, so it is looked up for restores alone.
    const bool restore = f.remedy == db::Remedy::RestoreBackup;
    out += i == 0 ? "\n" : ",\n";
    // A record of 0 or less means the finding concerns no single record and gives null. A named
    // field with an empty value gives "", so a blank field can be told from a finding without a
    // value.
    out += "    {\"kind\": " + json_string(f.kind) + ", \"file\": " + json_string(f.file) +
           ", \"record\": " + (f.record > 0 ? std::to_string(f.record) : "null") +
           ", \"field\": " + json_or_null(f.field) +
           ", \"value\": " + (f.field.empty() && f.value.empty() ? "null" : json_string(f.value)) +
           ", \"problem\": " + json_string(f.problem) +
           ", \"remedy\": " + json_string(db::remedy_name(f.remedy)) +
           ", \"backup\": " + (restore ? json_or_null(report.backups.at(f.file)) : "null") +
           ", \"advice\": " + json_string(remedy_text(report, f)) + "}";
  }
  out += kept.empty() ? "],\n" : "\n  ],\n";
  out += "  \"left_out\": " + json_left_out(report.findings) + ",\n";
  out += "  \"summary\": {";
  bool first = true;
  // Counts the findings left out as well, so the sum can exceed the length of the findings list.
  for (const auto& [kind, count] : counts_by_kind(report.findings)) {
    out += (first ? "" : ", ") + json_string(kind) + ": " + std::to_string(count);
    first = false;
  }
  out += "}\n}\n";
  return out;
}

std::string text_line(const Report& report, const db::Finding& f) {
  std::string line = f.file;
  if (f.record > 0) line += ", record " + std::to_string(f.record);
  // A named field is shown even when its value is empty, as a pair of quotes.
  if (!f.field.empty()) line += ", " + f.field + " \"" + f.value + "\"";
  else if (!f.value.empty()) line += ", \"" + f.value + "\"";
  return line + ": " + f.problem + "\n    remedy: " + remedy_text(report, f) + "\n";
}

// The kept findings in order; past kKeptPerKind of a file and kind only their number.
std::string text_report(const Report& report) {
  std::string out = "kestrel-check: " + report.dir + "\n";
  for (const db::Finding& f : report.findings.kept()) out += text_line(report, f);
  for (const auto& [key, count] : report.findings.counts()) {
    if (count > db::kKeptPerKind) {
      out += key.first + ": " + std::to_string(count - db::kKeptPerKind) + " more " + key.second +
             " problems like those above\n";
    }
  }
  if (report.findings.empty()) return out + "sound: no problems found\n";
  const int total = report.findings.total();
  out += std::to_string(total) + (total == 1 ? " problem:" : " problems:");
  for (const auto& [kind, count] : counts_by_kind(report.findings))
    out += " " + kind + " " + std::to_string(count);
  return out + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (auto done = tools::answer_help_or_version("kestrel-check", kUsage, argc, argv)) return *done;
  if (auto option = tools::unknown_option(argc, argv, {"--json"})) {
    return tools::refuse_command_line("kestrel-check", "unknown option " + *option, kUsage);
  }
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Recognised in first place only; after the folder it leaves two arguments, which ends in the
  // usage text and status 2.
  const bool json = !args.empty() && args[0] == "--json";
  if (json) args.erase(args.begin());
  if (args.size() != 1 || args[0].starts_with("-")) {
    // fputs needs a closing zero, which the view has because it covers a whole string literal.
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  Report report;
  report.dir = sys::own_separators(args[0]);
  if (!tools::is_folder(report.dir)) {
    std::fprintf(stderr, "kestrel-check: %s is not a folder\n", report.dir.c_str());
    return 2;
  }
  db::FolderBytes bytes;
  db::read_folder(report.dir, bytes);
  report.findings = db::check_folder(bytes, {league_age, order_key});
  for (const db::Finding& f : report.findings.kept()) {
    // Each file is looked up once, however many findings name it, since the search checks backup
    // after backup.
    if (f.remedy == db::Remedy::RestoreBackup && !report.backups.contains(f.file)) {
      report.backups[f.file] = newest_backup_with(report.dir, f.file);
    }
  }
  const std::string out = json ? json_report(report) : text_report(report);
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Output may fail only when the buffer is flushed, for example on a full disk. Status 2 keeps a
  // lost report from passing for a result.
  if (std::fflush(stdout) != 0) return 2;
  return report.findings.empty() ? 0 : 1;
}
