// The three zero-out jobs: one flow, differing in texts, fields and record range.

#include "batch/zero_out.h"

#include <string>
#include <string_view>

#include "batch/job_screen.h"
#include "console/cursor.h"
#include "console/screen.h"
#include "db/index.h"
#include "db/journal.h"
#include "db/records.h"
#include "db/specs.h"
#include "toolkit/number_text.h"
#include "toolkit/prompts.h"

namespace batch {
namespace {

// The game and season figures: fields BB .. YTD-LOSSES.
constexpr int kFirstStatistic = 23;
constexpr int kLastStatistic = 65;

struct ZeroJob {
  std::string_view first_line;
  std::string_view second_line;
  std::string_view title;  // after the file name
  bool whole_capacity;     // records 1 .. maximum records rather than 1 .. NX - 1
  ZeroOut fields;
};

// Each field of the group to 0 or blanks; nothing paid any more, the whole of the dues
// is owed.
void clear_fields(state::RecordImage& record, ZeroOut job) {
  const auto table = db::file_table(state::PLAYER).fields;
  for (const int f : zeroed_fields(job)) {
    const auto at = static_cast<std::size_t>(f);
    if (table[at].type == state::kTypeText) {
      record[at].raw = std::string(static_cast<std::size_t>(table[at].length), ' ');
    } else {
      record[at].integer = 0;
      record[at].real = 0.0;
    }
  }
  if (job == ZeroOut::Paid) {
    record[db::field::kPlayerOwes].real = record[db::field::kPlayerDues].real;
  }
}

// Every record of the range is cleared and written, record 1 and deleted ones alike.
void run_zero_job(state::SharedState& st, const ZeroJob& job) {
  st.file = state::PLAYER;
  db::SELECTFILE(st);
  clear_work_area(st);
  console::PRINTTEXT("", true);
  console::PRINTTEXT(job.first_line, true);
  console::PRINTTEXT(job.second_line, true);
  toolkit::ANYKEY(st);

  clear_work_area(st);
  console::PRINTTEXT(" Processing " + st.file_name + std::string(job.title));
  const int last = job.whole_capacity ? st.cur_max_records : st.cur_nx - 1;
  int changed = 0;
  for (int r = 1; r <= last; ++r) {
    toolkit::CHECKSTOP(st);
    db::GETREC(st, st.channel, state::PLAYER, r);
    clear_fields(st.image[state::PLAYER], job.fields);
    ++changed;
    db::PUTREC(st, st.channel, state::PLAYER, r);
    console::SCRWRITE(" RECORD " + toolkit::number_text(r) + "   DONE ", 7, 1, st.attr.reverse);
  }
  db::journal_finished(st);

  console::SETCURSOR(10, 5);
  console::PRINTTEXT("", true);
  console::PRINTTEXT(" CHANGED" + toolkit::printed_number(changed) + " RECORDS ", true);
  toolkit::ANYKEY(st);
}

constexpr ZeroJob kStatistics{
    "  This function will ZERO out all player's STATISTICAL data",
    "  It does NOT change Dues, Fund raiser, etc",
    " FILE TO `ZERO OUT' STATISTICS",
    true,
    ZeroOut::Statistics,
};

constexpr ZeroJob kFundRaiser{
    "  This function will ZERO out all player's FUND RAISER data",
    "  It does NOT change Dues, Statistics, etc",
    " FILE TO `ZERO OUT' FUND RAISER AMOUNTS",
    false,
    ZeroOut::FundRaiser,
};

constexpr ZeroJob kPaidAmount{
    "  This function will ZERO out all player's PAID AMOUNTS",
    "  It does NOT change Dues amount, Statistics, etc",
    " FILE TO `ZERO OUT' PAID AMOUNTS",
    false,
    ZeroOut::Paid,
};

}  // namespace

std::vector<int> zeroed_fields(ZeroOut job) {
  switch (job) {
    case ZeroOut::Statistics: {
      std::vector<int> fields;
      for (int f = kFirstStatistic; f <= kLastStatistic; ++f) fields.push_back(f);
      return fields;
    }
    case ZeroOut::FundRaiser: return {db::field::kPlayerFundRaiser};
    case ZeroOut::Paid: return {db::field::kPlayerPaid};
  }
  return {};
}

// The season's statistics go, over the whole capacity of the file.
void zero_statistics(state::SharedState& st) {
  db::JobScope journal(st, "zero-statistics", {{state::PLAYER, db::kRecordFile}});
  journal.run([&] { run_zero_job(st, kStatistics); });
}

// The fund-raiser amounts of every record in use go.
void zero_fund_raiser(state::SharedState& st) {
  db::JobScope journal(st, "zero-fund-raiser", {{state::PLAYER, db::kRecordFile}});
  journal.run([&] { run_zero_job(st, kFundRaiser); });
}

// The paid amounts of every record in use go; OWES becomes the dues.
void zero_paid(state::SharedState& st) {
  db::JobScope journal(st, "zero-paid", {{state::PLAYER, db::kRecordFile}});
  journal.run([&] { run_zero_job(st, kPaidAmount); });
}

}  // namespace batch
