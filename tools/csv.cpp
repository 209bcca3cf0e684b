// Writing and reading CSV rows.
#include "csv.h"

namespace tools {
namespace {

// Turns cells into CSV text and CSV text back into rows. Writing quotes a cell only when it must;
// reading walks the text once with a single position, counting lines as it goes. The first problem
// found stops the reading, and the rows completed before it stay in the table.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool all_empty(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells) {
    if (!cell.empty()) return false;
  }
  return true;
}

// Reads a CSV text cell by cell; one reader per text.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {
    if (text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
  }

  CsvTable read() {
    while (at_ < text_.size() && table_.problem.empty()) read_row();
    // Moves the table out, so a reader can be used only once.
    return std::move(table_);
  }

 private:
  void read_row() {
    CsvRow row{line_, {}};
    for (;;) {
      row.cells.push_back(text_[at_] == '"' ? quoted_cell() : plain_cell());
      if (!table_.problem.empty()) return;
      if (at_ >= text_.size() || end_of_line()) break;
      // A comma that ends the text still opens a cell: "a," gives "a" and an empty one.
      ++at_;  // the comma
      if (at_ >= text_.size()) {
        row.cells.emplace_back();
        break;
      }
    }
    // Blank lines and rows such as ",," are dropped here, but their lines are counted.
    if (!all_empty(row.cells)) table_.rows.push_back(std::move(row));
  }

  // At a line end: steps over it (CRLF, LF or a lone CR) and counts the line.
  bool end_of_line() {
    if (text_[at_] == '\r') {
      ++at_;
      if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    } else if (text_[at_] == '\n') {
      ++at_;
    } else {
      return false;
    }
    ++line_;
    return true;
  }

  std::string plain_cell() {
    const std::size_t end = text_.find_first_of(",\r\n", at_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    std::string cell(text_.substr(at_, stop - at_));
    at_ = stop;
    return cell;
  }

  std::string quoted_cell() {
    // Kept so that an unclosed cell is reported where it began, not at the end of the text.
    const int opened = line_;
    std::string cell;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) return refuse(opened, "a quoted cell is not closed");
      const char c = text_[at_++];
      if (c == '"') {
        if (at_ < text_.size() && text_[at_] == '"') {
          cell.push_back('"');
          ++at_;
          continue;
        }
        break;
      }
      // Counts CRLF once, at its LF; a CR counts only when no LF follows.
      if (c == '\n' || (c == '\r' && (at_ >= text_.size() || text_[at_] != '\n'))) ++line_;
      cell.push_back(c);
    }
    if (at_ < text_.size() && text_.find_first_of(",\r\n", at_) != at_)
      return refuse(line_, "text after the closing quote of a cell");
    return cell;
  }

  // The empty string only fills the caller's return value; read_row sees the problem and drops the
  // unfinished row.
  std::string refuse(int line, std::string problem) {
    table_.problem = std::move(problem);
    table_.problem_line = line;
    return {};
  }

  // A view, so the caller's text must outlive the reader.
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  CsvTable table_;
};

}  // namespace

// Quotes are doubled inside: a"b becomes "a""b".
std::string csv_cell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

void add_csv_row(std::string& csv, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) csv.push_back(',');
    csv += csv_cell(cells[i]);
  }
  csv += "\r\n";
}

CsvTable read_csv(std::string_view text) { return Reader(text).read(); }

}  // namespace tools
