// A rename's edits: the records searched for the old and the new name, field by field.
#include "rename_edits.h"

#include <algorithm>
#include <map>
#include <optional>

#include "db/field_text.h"
#include "db/plan_fields.h"
#include "db/record_reader.h"
#include "db/specs.h"
#include "db/utf8_text.h"

namespace tools {
namespace {

std::string trailing_blanks_cut(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// "TEAMS NAME", as the problems and notes name a field.
std::string place_name(const NamePlace& place) {
  return std::string(db::file_name(place.file)) + " " + db::field_label(place.file, place.field);
}

// "TEAMS record 2 NAME", as the problems and notes name a record's field.
std::string record_field(const NamePlace& place, int record) {
  return std::string(db::file_name(place.file)) + " record " + std::to_string(record) + " " +
         db::field_label(place.file, place.field);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Where a name stands in the records: how many fields hold it and the first one.
struct Found {
  int count = 0;
  std::string first;  // as record_field names it
};

class Search {
 public:
  Search(const std::string& data_dir, const RenameRequest& request, RenameEdits& out)
      : reader_(data_dir), request_(request), out_(out),
        old_(trailing_blanks_cut(request.old_name)),
        new_(trailing_blanks_cut(request.new_name)) {}

  void run() {
    check_new_name();
    for (const NamePlace& place : request_.kind->held) search(place, true);
    for (const NamePlace& place : request_.kind->standing) search(place, false);
    if (!out_.problems.empty()) return;
    const std::string kind(request_.kind->word);
    if (!old_standing_.empty()) {
      out_.problems.push_back(quoted(old_) + " is held by " + old_standing_ + ", not as a " + kind +
                              "'s name: rename the " + kind + " by its name");
    } else if (out_.edits.empty()) {
      out_.problems.push_back("no record holds the " + kind + " name " + quoted(old_));
    } else if (new_found_.count > 0 && old_ != new_) {
      const std::string where = new_found_.first + (new_found_.count > 1
          ? " and " + std::to_string(new_found_.count - 1) + " more" : "");
      if (request_.merge) {
        out_.notes.push_back("merged: " + quoted(new_) + " names another " + kind + " already (" +
                             where + "); the records of " + quoted(old_) + " take that name");
      } else {
        out_.problems.push_back(quoted(new_) + " names another " + kind + " already (" + where +
                                "); give --merge to make the two one");
      }
    }
  }

 private:
  // The new name must fit every field that holds the kind's name, whether or not the
  // old one stands there now, so that the files can go on agreeing.
  void check_new_name() {
    std::string bad;
    const std::optional<std::string> bytes = db::cp437_text(new_, bad);
    if (!bytes) {
      out_.problems.push_back(quoted(new_) + " holds " + (bad.empty() ? "bytes that are no UTF-8" : bad) +
                              ", which the PC character set lacks");
      return;
    }
    // The narrowest field is named, and how many more cannot hold it either.
    const NamePlace* narrowest = nullptr;
    int too_narrow = 0;
    for (const NamePlace& place : request_.kind->held) {
      if (static_cast<int>(bytes->size()) <= width(place)) continue;
      ++too_narrow;
      if (narrowest == nullptr || width(place) < width(*narrowest)) narrowest = &place;
    }
    if (narrowest == nullptr) return;
    const std::string more = too_narrow == 1 ? ""
        : " (and " + std::to_string(too_narrow - 1) + " more " + (too_narrow == 2 ? "field" : "fields") + ")";
    out_.problems.push_back(quoted(new_) + " is longer than the " + std::to_string(width(*narrowest)) +
                            " characters of " + place_name(*narrowest) + more);
  }

  static int width(const NamePlace& place) {
    return db::file_table(place.file).fields[static_cast<std::size_t>(place.field)].width;
  }

  // Every live record's field: an edit where it holds the old name, counted where it
  // holds the new one.
  void search(const NamePlace& place, bool renamed) {
    // A file that cannot be read (or a charter that cannot) is named once.
    if (std::string why = reader_.open(place.file); !why.empty()) {
      if (std::ranges::count(out_.problems, why) == 0) out_.problems.push_back(why);
      return;
    }
    const db::FieldRow& field = db::file_table(place.file).fields[static_cast<std::size_t>(place.field)];
    for (int record = 1; record + 1 < reader_.next_record(place.file); ++record) {
      if (!reader_.not_live(place.file, record).empty()) continue;
      const std::string bytes = reader_.read(place.file, record + 1);
      const std::string text = db::value_text(
          place.file, place.field,
          std::string_view(bytes).substr(static_cast<std::size_t>(field.offset),
                                         static_cast<std::size_t>(field.length)));
      if (text == old_ && renamed) {
        out_.edits.push_back({place.file, record, place.field, new_});
      } else if (text == old_) {
        if (old_standing_.empty()) old_standing_ = record_field(place, record);
      } else if (text == new_) {
        if (new_found_.count++ == 0) new_found_.first = record_field(place, record);
      }
    }
  }

  db::RecordReader reader_;
  const RenameRequest& request_;
  RenameEdits& out_;
  std::string old_;
  std::string new_;
  Found new_found_;
  std::string old_standing_;  // the first field beside the names that holds the old name
};

}  // namespace

RenameEdits rename_edits(const std::string& data_dir, const RenameRequest& request) {
  RenameEdits out;
  Search(data_dir, request, out).run();
  return out;
}

}  // namespace tools
