// The season archive, then the plan.
#include "season_apply.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "db/backup.h"
#include "db/specs.h"
#include "system/shown_path.h"

namespace tools {
namespace {

// The charter and every file LEAGUE .. SPONSORS keeps: all a restore puts back.
std::vector<std::string> data_file_names() {
  std::vector<std::string> names{std::string(db::file_name(state::CHARTER)) + ".DBR"};
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) {
    for (const char* ext : {".DBR", ".DBI", ".DEL"})
      names.push_back(std::string(db::file_name(f)) + ext);
  }
  return names;
}

int year_of(const std::string& date) { return std::stoi(date.substr(6)); }  // MM/DD/YYYY

}  // namespace

int season_ending(const db::Plan& plan) {
  for (const db::PlanChange& c : plan.changes) {
    if (c.file == state::CHARTER && c.field == db::field::kCharterAgeCutoff) {
      return c.before.empty() ? year_of(c.after) - 1 : year_of(c.before);
    }
  }
  // The cut-off stays as it was: it is the new season's.
  const db::RecordValues charter = db::record_values(plan.data_dir, state::CHARTER, 0);
  return year_of(charter.values[db::field::kCharterAgeCutoff]) - 1;
}

SeasonApplied apply_season(const db::Plan& plan, int year, std::string_view program) {
  SeasonApplied done;
  const db::BackupResult made = db::make_backup(plan.data_dir, db::season_archive_job(year),
                                                data_file_names(), std::time(nullptr));
  if (made.error != 0) {
    done.applied.problem = "cannot make the season archive (" + sys::own_separators(made.where) +
                           ": " + std::strerror(made.error) + "); nothing written";
    return done;
  }
  done.archive = sys::in_folder(db::kBackupDir, made.info.folder);
  done.applied = db::apply_plan(plan, program);
  return done;
}

}  // namespace tools
