// REINDEX: every file but the charter reindexed from its record file, one row each.
#include "db/reindex.h"

#include "base/control.h"
#include "console/cursor.h"
#include "console/screen.h"
#include "db/index.h"
#include "db/journal.h"
#include "db/reindex_check.h"
#include "db/reindex_file.h"
#include "db/specs.h"
#include "toolkit/clrarea.h"
#include "toolkit/msgbox.h"
#include "toolkit/number_text.h"

namespace db {
namespace {

std::string right_aligned(std::string text, std::size_t width) {
  if (text.size() > width) return text.substr(text.size() - width);
  text.insert(0, width - text.size(), ' ');
  return text;
}

std::string left_aligned(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// Writes the progress number of the record being indexed (shown as r - 1).
void show_progress(const state::SharedState& s, int row, int record) {
  console::SCRWRITE(right_aligned(toolkit::number_text(record - 1), 5), row, 40, s.attr.reverse);
}

// The index was not written: said on row 20, and held there by a message box that
// says what it means, as the job goes on to the next file.
void report_index_error(const state::SharedState& s, int code) {
  console::BELL();
  console::SETCURSOR(20, 1);
  console::PRINTTEXT("Probas Error (" + toolkit::number_text(code) + " ) Continuing anyway!", true);
  toolkit::MSGBOX(" " + s.file_name + ".DBI NOT WRITTEN: ITS INDEX IS NOT ON DISK ", s.monochrome,
                  s.mouse);
}

// More live records than the index holds: the rest stay in the record file, unindexed.
void report_left_out(const state::SharedState& s, int file, int left_out, int capacity) {
  toolkit::MSGBOX(" " + std::string(file_name(file)) + ": " + std::to_string(left_out) +
                      " RECORDS NOT INDEXED - INDEX HOLDS ONLY " + std::to_string(capacity) + " ",
                  s.monochrome, s.mouse);
}

// The file's row: what is being reindexed; its progress and count follow on it.
void show_file_row(const state::SharedState& s, int row) {
  console::SCRWRITE("Reindexing ", row, 5, s.attr.normal);
  console::SCRWRITE(left_aligned(s.file_name, 8), row, 16, s.attr.reverse);
  console::SCRWRITE("   processing: ", row, 25, s.attr.normal);
}

// The job's screen: one row per file with its progress and counts, failures in the
// message box as the job goes on.
class ScreenTeller final : public ReindexTeller {
 public:
  void started(const state::SharedState& s, int file) override {
    row_ = file + 6;
    show_file_row(s, row_);
  }
  void taken(const state::SharedState& s, int record) override { show_progress(s, row_, record); }
  void index_unreadable(state::SharedState& s) override { CHECKFILEERR(s); }
  void index_not_written(const state::SharedState& s) override {
    report_index_error(s, s.file_error);
  }
  void finished(const state::SharedState& s, int file, const FileScan& scan,
                int capacity) override {
    console::SCRWRITE(" Deleted records: ", row_, 55, s.attr.normal);
    console::SCRWRITE(toolkit::number_text(scan.deleted), row_, 74, s.attr.reverse);
    if (scan.left_out > 0) report_left_out(s, file, scan.left_out, capacity);
  }

 private:
  int row_ = 0;
};

}  // namespace

// Reindex All Files, then the main menu.
void REINDEX(state::SharedState& s) {
  JobScope journal(s, "reindex", reindex_files());
  journal.run([&] {
    toolkit::CLRAREA(4, 1, 22, 80, 0, 0, 0, s.attr.normal);
    ScreenTeller screen;
    for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) reindex_file(s, f, screen);
    check_reindexed(s);
    journal_finished(s);
  });
  throw Reindexed{};
}

}  // namespace db
