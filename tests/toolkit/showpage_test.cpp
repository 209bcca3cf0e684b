/*
 * Draws pages of a small form on a scripted screen and compares the text, the colours and the
 * cursor with what is expected. PlayerForm fills three parts of the shared state that SHOWPAGE
 * combines: the field specs give label, type and picture, the page table gives each field's place,
 * and the record image gives the value. Tests change one of these parts before the call to reach a
 * special case. Where it matters what is cleared or left alone, the screen is filled with text
 * first.
 */
#include "toolkit/showpage.h"

#include <gtest/gtest.h>

#include <string>

#include "base/control.h"
#include "console/cursor.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "support/session.h"

namespace {

using testing_support::ScriptedSession;

constexpr int kLabel = 0x17;
constexpr int kValue = 0x70;

// A two-page player form: page 1 holds a name, a date of birth, an amount, a whole
// number, a computed amount and a field of an unknown type; page 2 is empty.
struct PlayerForm {
  state::SharedState st;
  PlayerForm() {
    state::FileSpec& spec = st.specs[state::PLAYER];
    spec.page_count = 2;
    // Sets the three properties the tests rely on; the other members of a field keep their
    // defaults.
    auto field = [&](int n, const char* label, int type, const char* picture) {
      spec.fields[n].label = label;
      spec.fields[n].type = type;
      spec.fields[n].picture = picture;
    };
    field(1, "LAST: ", state::kTypeName, "");
    field(3, "D.O.B: ", state::kTypeDate, "");
    field(20, "PAID: ", state::kTypeMoney, "$###.##");
    field(21, "GOALS: ", state::kTypeInteger, "###");
    field(22, "OWED: ", state::kTypeComputed, "$###.##");
    field(23, "ODD: ", 0, "");
    field(24, "EDITED: ", state::kTypeStamp, "");
    auto& page = spec.pages[0];
    // Position 0 is not a field on the page: its `field` member holds the number of positions in
    // use, here 1 to 7. The entries after it give field number, row and column.
    page[0].field = 7;
    page[1] = {1, 5, 3};
    page[2] = {3, 6, 3};
    page[3] = {20, 7, 3};
    page[4] = {21, 8, 3};
    page[5] = {22, 9, 3};
    page[6] = {23, 10, 3};
    page[7] = {24, 11, 40};
    auto& image = st.image[state::PLAYER];
    image[1].raw = "SMITH     ";
    // Three zero bytes are a date that was not filled in, shown as MO/DY/YR.
    image[3].raw = std::string(3, '\0');
    image[20].real = 12.5;
    image[21].integer = 7;
    image[22].real = 99.25;  // shown as held, not recomputed
    image[23].raw = "hidden";
    image[24].raw = std::string("\x64\0\0", 3);  // year 100: 00/00/00
  }
};

TEST(ShowPage, LabelsAndValuesByType) {
  ScriptedSession s;
  // Fills the screen with x, so that cleared cells can be told from cells that were left alone.
  console::SCRWRITE(std::string(80 * 25, 'x'), 1, 1, 0x07);
  PlayerForm form;
  toolkit::SHOWPAGE(form.st, state::PLAYER, 0, kLabel, kValue);

  EXPECT_EQ(s.text(5, 3, 16), "LAST: SMITH     ");
  EXPECT_EQ(s.text(6, 3, 15), "D.O.B: MO/DY/YR");
  // The picture "$###.##" makes 12.5 into "$ 12.50". The label takes columns 3 to 8 and the value
  // columns 9 to 15, which the attribute checks below follow.
  EXPECT_EQ(s.text(7, 3, 13), "PAID: $ 12.50");
  EXPECT_EQ(s.text(8, 3, 10), "GOALS:   7");
  EXPECT_EQ(s.text(9, 3, 13), "OWED: $ 99.25");
  // A field of unknown type shows its label but not the text it holds.
  EXPECT_EQ(s.text(10, 1, 10), "  ODD:    ");
  // Month and day are zero, so the date counts as empty although its year byte is not zero.
  EXPECT_EQ(s.text(11, 40, 16), "EDITED: MO/DY/YR");
  EXPECT_EQ(s.attr(7, 3), kLabel);
  EXPECT_EQ(s.attr(7, 8), kLabel);
  EXPECT_EQ(s.attr(7, 9), kValue);
  EXPECT_EQ(s.attr(7, 15), kValue);
  EXPECT_EQ(s.attr(7, 16), kLabel);
  // Pages are counted from 0 in the call and from 1 on the screen.
  EXPECT_EQ(s.text(2, 71, 9), "PG 1 of 2");
  EXPECT_EQ(s.text(3, 1, 3), "xxx");  // row 3 is not part of the work area
  EXPECT_EQ(console::GETCURSOR().row, 4);
  EXPECT_EQ(console::GETCURSOR().col, 1);
}

TEST(ShowPage, StoredDateShownAsText) {
  ScriptedSession s;
  PlayerForm form;
  // Dates are stored as year, month and day, one byte each: 0x5E is 94, so this is 07/04/94.
  form.st.image[state::PLAYER][3].raw = std::string("\x5E\x07\x04", 3);
  toolkit::SHOWPAGE(form.st, state::PLAYER, 0, kLabel, kValue);
  EXPECT_EQ(s.text(6, 3, 15), "D.O.B: 07/04/94");
}

TEST(ShowPage, EmptyPageOnlyClearsAndShowsTheIndicator) {
  ScriptedSession s;
  console::SCRWRITE(std::string(80 * 25, 'x'), 1, 1, 0x07);
  PlayerForm form;
  toolkit::SHOWPAGE(form.st, state::PLAYER, 1, kLabel, kValue);
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(s.row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(s.attr(25, 80), kLabel);
  EXPECT_EQ(s.text(2, 71, 9), "PG 2 of 2");
  // Only the indicator at column 71 is written on row 2; the rest of the row stays as it was.
  EXPECT_EQ(s.text(2, 1, 70), std::string(70, 'x'));
}

TEST(ShowPage, PagesAndFieldsOutsideTheTablesAreErrors) {
  ScriptedSession s;
  PlayerForm form;
  // Returns the number of the run-time error, or 0 if the page was drawn without one.
  auto error_of = [&](int file, int page) {
    try {
      toolkit::SHOWPAGE(form.st, file, page, kLabel, kValue);
    } catch (const base::RuntimeError& e) {
      return e.number;
    }
    return 0;
  };
  EXPECT_EQ(error_of(state::PLAYER, state::kMaxPages), 9);
  EXPECT_EQ(error_of(state::PLAYER, -1), 9);
  EXPECT_EQ(error_of(state::kFileCount, 0), 9);
  console::SCRWRITE("before", 5, 3, 0x07);
  // Only the last of the seven positions is bad. The text at the place of the first label must
  // survive, so the whole page has to be checked before anything is drawn.
  form.st.specs[state::PLAYER].pages[0][7].field = state::kMaxFields;
  EXPECT_EQ(error_of(state::PLAYER, 0), 9);
  EXPECT_EQ(s.text(5, 3, 6), "before");  // nothing drawn
  // Valid positions end at kMaxPositions - 1, so this count would lead past the end of the page
  // table.
  form.st.specs[state::PLAYER].pages[0][0].field = state::kMaxPositions;
  EXPECT_EQ(error_of(state::PLAYER, 0), 9);
}

}  // namespace
