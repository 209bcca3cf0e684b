// The table of jobs of the main menu.

#include "shell/jobs.h"

#include "batch/fee_schedule.h"
#include "batch/league_age.h"
#include "batch/zero_out.h"
#include "db/index.h"
#include "db/records.h"
#include "db/reindex.h"
#include "globaledit/global_edit.h"
#include "suite/handover.h"

namespace shell {
namespace {

using state::ADULTS;
using state::LEAGUE;
using state::PLAYER;
using state::SPONSORS;
using state::TEAMS;

// The reindex the main program asked for is done: back to it, with the record files
// closed and the request answered.
[[noreturn]] void hand_back_after_reindex(state::SharedState& s) {
  db::close_record_files(s);
  s.return_flag = 0;
  s.request_code = 0;
  hand_to_main_program(s);
}

// Menu and item are positions in the texts of fill_menu_texts: {2, 6} is menu_texts[2][6],
// "Players". Moving a text there means renumbering its row here. The five global edits share one
// function and differ only in the file set up before it.
constexpr JobEntry kJobs[] = {
    {1, 1, kNoFile, false, db::REINDEX},
    {2, 1, PLAYER, false, batch::recalc_league_ages},
    {2, 2, PLAYER, false, batch::change_fees},
    {2, 3, PLAYER, false, batch::zero_statistics},
    {2, 4, PLAYER, false, batch::zero_fund_raiser},
    {2, 5, PLAYER, false, batch::zero_paid},
    {2, 6, PLAYER, true, globaledit::global_edit},
    {2, 7, ADULTS, true, globaledit::global_edit},
    {2, 8, TEAMS, true, globaledit::global_edit},
    {2, 9, LEAGUE, true, globaledit::global_edit},
    {2, 10, SPONSORS, true, globaledit::global_edit},
    {3, 1, kNoFile, false, hand_to_main_program},
    {3, 2, kNoFile, false, hand_to_utilities},
};

}  // namespace

// program_to_run is set first because HANDOVER is given nothing but the state.
void hand_to_main_program(state::SharedState& s) {
  s.program_to_run = suite::kMainProgram;
  suite::HANDOVER(s);
}

void hand_to_utilities(state::SharedState& s) {
  s.program_to_run = suite::kUtilitiesProgram;
  suite::HANDOVER(s);
}

// Item 0, which MENUBAR leaves when nothing was picked, matches no row. The pointer goes into the
// constant table, so it stays valid.
const JobEntry* find_job(int menu, int item) {
  for (const JobEntry& job : kJobs)
    if (job.menu == menu && job.item == item) return &job;
  return nullptr;
}

// Sets up the job's current file, then runs it.
void start_job(state::SharedState& s, const JobEntry& job) {
  if (job.file != kNoFile) s.file = job.file;
  if (job.select) {
    s.channel = job.file + 1;
    s.index_position = 1;
    db::SELECTFILE(s);
  }
  try {
    job.run(s);
  } catch (const db::Reindexed&) {
    if (s.request_code == 1) hand_back_after_reindex(s);
    throw;
  }
}

}  // namespace shell
