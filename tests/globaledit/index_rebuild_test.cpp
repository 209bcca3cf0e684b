// A global edit of a field of the index key leaves the index, the deleted-record list and
// the charter's counters as Reindex All Files makes them of the records it wrote.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/pc_keys.h"
#include "db/records.h"
#include "db/reindex.h"
#include "globaledit/global_edit.h"
#include "support/fixtures.h"
#include "support/run_job.h"
#include "support/session.h"

namespace {

namespace keys = console::keys;
using testing_support::DataSet;
using testing_support::Ending;
using testing_support::TempDir;

// Records 2..5, one of them deleted. In sort order 3 (league first) BAKER of the MAJORS
// comes first.
void add_players(DataSet& data) {
  data.add(state::PLAYER).set("NAME", "ADAMS, TOM").set("LEAGUE", "MINORS");
  data.add(state::PLAYER).set("NAME", "BAKER, AL").set("LEAGUE", "MAJORS");
  data.add(state::PLAYER).set("NAME", "GONE, ED").deleted();
  data.add(state::PLAYER).set("NAME", "CLARK, ED").set("LEAGUE", "MINORS");
}

// The files a reindex writes, as Reindex All Files leaves them when it starts from the
// data set's own files with `records` as the player records.
struct Reindexed {
  std::string index, deleted, charter;
};

Reindexed reindexed_with(const std::string& records) {
  TempDir dir;
  DataSet data(dir.path());
  add_players(data);
  data.write();
  testing_support::write_file(dir.file("PLAYER.DBR"), records);
  state::SharedState st;
  testing_support::open_data_set(st, dir.path());
  EXPECT_EQ(testing_support::run_job([&] { db::REINDEX(st); }), Ending::BackToMenu);
  db::close_record_files(st);
  return {testing_support::read_file(dir.file("PLAYER.DBI")),
          testing_support::read_file(dir.file("PLAYER.DEL")),
          testing_support::read_file(dir.file("CHARTER.DBR"))};
}

TEST(IndexRebuild, AKeyFieldChangedRebuildsTheIndexAsReindexAllFilesDoes) {
  struct Case {
    const char* name;
    const char* field;
    const char* value;
    std::function<void(console::ScriptedTerminal&)> tag_and_run;  // from the browser on
    bool rebuilt;
  };
  const Case cases[] = {
      {"NAME, automatic", "0", "ZED, AL",
       [](console::ScriptedTerminal& t) {
         t.key(keys::kEnter).ext(keys::kF9).type("N").key(keys::kEnter);
         t.type("0")
             .key(keys::kEnter)
             .type("ZED, AL")
             .key(keys::kEnter)
             .type("A")
             .key(keys::kEnter);
       },
       true},
      // Esc after the first record's "Y": the record written is in the rebuilt index.
      {"LEAGUE, manual, stopped", "21", "AAA",
       [](console::ScriptedTerminal& t) {
         t.ext(keys::kAltF10).ext(keys::kF9).type("N").key(keys::kEnter);
         t.type("21").key(keys::kEnter).type("AAA").key(keys::kEnter).type("M").key(keys::kEnter);
         t.type("Y").key(keys::kEsc);
       },
       true},
      {"DUES is no key field", "68", "45",
       [](console::ScriptedTerminal& t) {
         t.ext(keys::kAltF10).ext(keys::kF9).type("N").key(keys::kEnter);
         t.type("68").key(keys::kEnter).type("45").key(keys::kEnter).type("A").key(keys::kEnter);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DataSet data(dir.path());
    add_players(data);
    data.write();
    const Reindexed before{testing_support::read_file(dir.file("PLAYER.DBI")),
                           testing_support::read_file(dir.file("PLAYER.DEL")),
                           testing_support::read_file(dir.file("CHARTER.DBR"))};
    state::SharedState st;
    testing_support::open_data_set(st, dir.path());
    testing_support::make_current(st, state::PLAYER);
    testing_support::ScriptedSession session;
    console::ScriptedTerminal& term = session.term();
    term.key(keys::kEnter).type("3");  // the warning, sort order 3
    c.tag_and_run(term);
    if (c.rebuilt) {
      term.then([&] {
        EXPECT_EQ(session.text(10, 5, 24), "Reindexing PLAYER      p");
        EXPECT_NE(session.row(15).find("the index was rebuilt as Reindex All Files rebuilds it."),
                  std::string::npos)
            << session.row(15);
      });
      term.key(keys::kEnter);
    }
    EXPECT_EQ(testing_support::run_job([&] { globaledit::global_edit(st); }), Ending::BackToMenu);
    EXPECT_TRUE(term.drained());
    db::close_record_files(st);

    // Without a key field nothing but the records is written.
    const Reindexed expected = c.rebuilt ? reindexed_with(
                                               testing_support::read_file(dir.file("PLAYER.DBR")))
                                         : before;
    const std::string index = testing_support::read_file(dir.file("PLAYER.DBI"));
    EXPECT_EQ(index, expected.index);
    EXPECT_EQ(index != before.index, c.rebuilt);
    EXPECT_EQ(testing_support::read_file(dir.file("PLAYER.DEL")), expected.deleted);
    EXPECT_EQ(testing_support::read_file(dir.file("CHARTER.DBR")), expected.charter);
  }
}

}  // namespace
