// The jobs of the reliability tests and their data set.
#include "job_scripts.h"

#include "console/pc_keys.h"
#include "db/specs.h"

namespace reliability {

namespace keys = console::keys;

// Builds the key lists that jobs are started and answered with, by joining short lists in the
// order the prompts appear, and fills the data set they run over. JobDriver plays a list strictly
// in sequence, so one key too many or too few shifts every later answer. Message boxes get their
// Enter from JobDriver and must not be counted in these lists.
const Keys kEnter{{keys::kEnter, 0}};
const Keys kDown{{0, keys::kDown}};
const Keys kSpace{{' ', 0}};

Keys times(const Keys& k, int n) {
  Keys out;
  for (int i = 0; i < n; ++i) out = out + k;
  return out;
}

// The first item needs no Down: global_item(3) gives G, Down, Down, Enter.
Keys global_item(int n) { return text_keys("G") + times(kDown, n - 1) + kEnter; }

namespace {

// Warning, (sort order), tag all, no field list, the field, its new value and the mode.
Keys global_edit(const char* order, int field, const char* value, const char* mode) {
  Keys k = kEnter;
  // A null order is for a job that does not ask for one; the order text gets no Enter after it.
  if (order != nullptr) k = k + text_keys(order);
  k = k + Keys{{0, keys::kAltF10}, {0, keys::kF9}};
  k = k + text_keys("N") + kEnter + text_keys(std::to_string(field)) + kEnter;
  return k + text_keys(value) + kEnter + text_keys(mode) + kEnter;
}

}  // namespace

Keys automatic_edit(const char* order, int field, const char* value) {
  return global_edit(order, field, value, "A");
}

Keys automatic_key_edit(const char* order, int field, const char* value) {
  // The closing space answers the rebuilt index screen; with no key left there, JobDriver would
  // set ran_out and close.
  return automatic_edit(order, field, value) + kSpace;
}

Keys manual_edit(const char* order, int field, const char* value, std::string_view answers) {
  return global_edit(order, field, value, "M") + text_keys(answers);
}

Keys fee_group(const char* start, const char* end, const char* fee) {
  return text_keys(start) + kEnter + text_keys(end) + kEnter +
         Keys{{keys::kCtrlY, 0}, {0, keys::kHome}} + text_keys(fee) + kEnter;
}

int field(int file, const char* label) { return testing_support::field_number(file, label); }

void build_data(testing_support::DataSet& data) {
  using db::field::kPlayerDob;
  using db::field::kPlayerLgAge;
  // The stored ages are meant to be compared with this date: on 07/31/95 ADAMS, born 03/15/85, is
  // 10 but holds "09", while CRUZ is 7 and DOE 6 as stored.
  data.charter().set(db::field::kCharterAgeCutoff, "07/31/95").set(0, "RIVER VALLEY YOUTH");
  data.add(state::LEAGUE).set(0, "A").set(1, "MINORS");
  data.add(state::LEAGUE).set(0, "B").set(1, "MAJORS");
  data.add(state::TEAMS).set("IDNO", "0001").set("NAME", "CUBS").set("WON", 2).set("LOST", 1);
  // The deleted record stands between live ones, so a record's number and its place among the live
  // records differ: REDS is record 3 but the second live team.
  data.add(state::TEAMS).set("IDNO", "0002").set("NAME", "GONE").deleted();
  data.add(state::TEAMS).set("IDNO", "0003").set("NAME", "REDS").set("WON", 1);
  data.add(state::ADULTS).set("NAME", "SMITH, ANN").set("TEAM", "CUBS");
  data.add(state::ADULTS).set("NAME", "JONES, BOB");
  data.add(state::PLAYER)
      .set("NAME", "ADAMS, TOM")
      .set(kPlayerDob, "03/15/85")
      .set(kPlayerLgAge, "09")
      .set("DUES", 30.0)
      .set("PAID", 10.0)
      .set("OWES", 20.0);
  data.add(state::PLAYER).set("NAME", "GONE, AL").set(kPlayerDob, "03/15/85").deleted();
  data.add(state::PLAYER)
      .set("NAME", "CRUZ, ANN")
      .set(kPlayerDob, "01/10/88")
      .set(kPlayerLgAge, "7")
      .set("DUES", 25.0)
      .set("FUND RAISER", 5.0);
  data.add(state::PLAYER)
      .set("NAME", "DOE, JIM")
      .set(kPlayerDob, "03/15/89")
      .set(kPlayerLgAge, "06");
  data.add(state::SPONSORS).set(0, "ACME HARDWARE");
  data.add(state::SPONSORS).set(0, "BAKERY");
  // Each capacity leaves spare slots: TEAMS has 3 records of 6, PLAYER 4 of 7.
  data.max_records(state::TEAMS, 6);
  data.max_records(state::ADULTS, 6);
  data.max_records(state::PLAYER, 7);
  data.max_records(state::SPONSORS, 6);
}

void make_stale(const testing_support::TempDir& dir, const testing_support::DataSet& data) {
  for (int f = state::LEAGUE; f <= state::SPONSORS; ++f) {
    const std::string base = dir.file(std::string(db::file_name(f)));
    const int mx = data.max_records(f);
    testing_support::write_file(base + ".DBI", testing_support::index_bytes(f, {}, mx, 'X'));
    // The list disagrees with the data: the deleted records of TEAMS and PLAYER are both number 2,
    // which is not in it.
    testing_support::write_file(base + ".DEL", testing_support::del_bytes({5, 6, 7, 8, 9, 10}));
  }
}

}  // namespace reliability
