// The help viewer over small help files made by the fixture, and over damaged ones.

#include <gtest/gtest.h>

#include <functional>

#include "console/pc_keys.h"
#include "console/screen.h"
#include "help/helpview.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

using testing_support::ScriptedSession;
namespace keys = console::keys;

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Topics "TOPIC 01".. with the given number of lines "T01 line 1"...
std::vector<testing_support::HelpTopic> topics(int count, int lines = 3) {
  std::vector<testing_support::HelpTopic> out;
  for (int t = 1; t <= count; ++t) {
    testing_support::HelpTopic topic{"TOPIC " + two(t), {}};
    for (int l = 1; l <= lines; ++l)
      topic.lines.push_back("T" + two(t) + " line " + std::to_string(l));
    out.push_back(topic);
  }
  return out;
}

std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string list_row(int row) { return ScriptedSession::text(row, 2, 20); }
std::string text_row(int row) { return ScriptedSession::text(row, 24, 56); }

// A test queues keys, pointer moves and checks on term() first and then calls run(), during which
// they take effect in that order. A script has to finish with something that ends the viewer, Esc
// or a right click.
struct Help {
  explicit Help(bool mouse = true) : session(mouse) {}
  ScriptedSession session;
  testing_support::TempDir dir;

  console::ScriptedTerminal& term() { return session.term(); }
  void write(const std::string& bytes) { testing_support::write_file(dir.file("HELP.DAT"), bytes); }
  void write(const std::vector<testing_support::HelpTopic>& t) {
    write(testing_support::help_bytes(t));
  }
  // The file on disk is HELP.DAT, but the viewer gets the name without its extension. HELPVIEW
  // updates its topic argument, so the return value is the topic selected at the end, or the
  // number passed in when the file is unusable.
  int run(int topic = 1) {
    help::HELPVIEW(dir.file("HELP"), topic);
    return topic;
  }
  // Queues a check that `topic` is selected on `row` and its first `lines` lines show.
  void expect_selected(int topic, int row) {
    term().then([=] {
      EXPECT_EQ(list_row(row), padded("TOPIC " + two(topic), 20)) << topic;
      EXPECT_EQ(ScriptedSession::attr(row, 2), 0x70) << topic;
      EXPECT_EQ(ScriptedSession::text(1, 24, 10), "[ TOPIC " + two(topic)) << topic;
      EXPECT_EQ(text_row(2), padded("T" + two(topic) + " line 1", 56)) << topic;
    });
  }
};

// The marker text at row 12, column 30 lies where the text window is drawn, so the final
// comparison holds only if the viewer puts back the cells it covered.
TEST(HelpView, DrawsListTextAndKeyLineAndRestoresTheScreen) {
  Help h;
  h.write(topics(3, 2));
  console::SCRWRITE("under the viewer", 12, 30, 0x1E);
  const console::ScreenCells before = console::screen();
  h.term().then([] {
    // Topic list window: frame rows 1 and 24, columns 1 and 22, style 4, brown.
    EXPECT_EQ(console::SCREENCHAR(1, 1), 213);
    EXPECT_EQ(console::SCREENCHAR(1, 22), 184);
    EXPECT_EQ(console::SCREENCHAR(24, 1), 212);
    EXPECT_EQ(console::SCREENCHAR(24, 22), 190);
    EXPECT_EQ(console::SCREENCHAR(12, 1), 179);
    EXPECT_EQ(ScriptedSession::attr(12, 1), 0x06);
    EXPECT_EQ(ScriptedSession::text(1, 2, 14), "[ HELP TOPIC ]");
    EXPECT_EQ(ScriptedSession::attr(1, 3), 0x0E);
    EXPECT_EQ(ScriptedSession::attr(1, 2), 0x06);
    // Four list rows for three topics: the row after the directory is shown too.
    EXPECT_EQ(list_row(2), padded("TOPIC 01", 20));
    EXPECT_EQ(ScriptedSession::attr(2, 2), 0x70);
    EXPECT_EQ(list_row(4), padded("TOPIC 03", 20));
    EXPECT_EQ(ScriptedSession::attr(4, 2), 0x07);
    EXPECT_EQ(list_row(5), std::string(20, ' '));
    EXPECT_EQ(ScriptedSession::attr(5, 2), 0x07);
    // Text window: frame columns 23 and 80, the stripped name as its title.
    EXPECT_EQ(console::SCREENCHAR(1, 23), 213);
    EXPECT_EQ(console::SCREENCHAR(1, 80), 184);
    EXPECT_EQ(ScriptedSession::text(1, 24, 12), "[ TOPIC 01 ]");
    EXPECT_EQ(ScriptedSession::attr(1, 25), 0x70);
    EXPECT_EQ(text_row(2), padded("T01 line 1", 56));
    EXPECT_EQ(text_row(3), padded("T01 line 2", 56));
    EXPECT_EQ(text_row(4), std::string(56, ' '));
    EXPECT_EQ(ScriptedSession::attr(2, 24), 0x07);
    // Key line.
    EXPECT_EQ(ScriptedSession::text(25, 4, 4), " \x18\x19 ");
    EXPECT_EQ(ScriptedSession::text(25, 1, 3), "   ");
    EXPECT_EQ(ScriptedSession::text(25, 8, 13), " Select Topic");
    EXPECT_EQ(ScriptedSession::text(25, 30, 11), " PgDn/PgUp ");
    EXPECT_EQ(ScriptedSession::text(25, 42, 13), "to View Topic");
    EXPECT_EQ(ScriptedSession::text(25, 59, 10), " F1  Help ");
    EXPECT_EQ(ScriptedSession::text(25, 70, 11), " ESC  End  ");
    EXPECT_EQ(ScriptedSession::attr(25, 4), 0x70);
    EXPECT_EQ(ScriptedSession::attr(25, 9), 0x0E);
    // Key names are 0x70 and their descriptions 0x0E. " ESC " takes columns 70 to 74 and " End  "
    // 75 to 80, so the colour changes between these two cells.
    EXPECT_EQ(ScriptedSession::attr(25, 74), 0x70);
    EXPECT_EQ(ScriptedSession::attr(25, 75), 0x0E);
  });
  h.term().key(keys::kEsc);
  EXPECT_EQ(h.run(), 1);
  EXPECT_EQ(console::screen(), before);
  EXPECT_EQ(h.term().bells(), 0);
}

TEST(HelpView, UpDownHomeEndStayWithinTheTopics) {
  Help h(false);
  h.write(topics(3));
  // Four presses for three topics: the selection goes from 1 to 2 and 3, and the last two presses
  // leave it there. The row is the topic number plus one, since topic 1 is on row 2.
  h.term().ext(keys::kDown).ext(keys::kDown).ext(keys::kDown).ext(keys::kDown);
  h.expect_selected(3, 4);
  h.term().ext(keys::kHome);
  h.expect_selected(1, 2);
  h.term().ext(keys::kUp);
  h.expect_selected(1, 2);
  h.term().ext(keys::kEnd);
  h.expect_selected(3, 4);
  // Ctrl-E moves up like the Up key, 3 to 2, and Ctrl-X below moves down, back to 3.
  h.term().key(keys::kCtrlE);
  h.expect_selected(2, 3);
  h.term().key(keys::kCtrlX).key(keys::kEnter).key('q');  // other keys are ignored
  h.expect_selected(3, 4);
  h.term().key(keys::kEsc);
  EXPECT_EQ(h.run(), 3);
  EXPECT_EQ(h.term().bells(), 0);
}

TEST(HelpView, TopicsWithNoTextOrOneLine) {
  Help h(false);
  auto t = topics(2, 0);
  t[1].lines = {"the only line"};
  h.write(t);
  h.term().then([] {
    for (int row = 2; row <= 23; ++row) EXPECT_EQ(text_row(row), std::string(56, ' ')) << row;
  });
  h.term().ext(keys::kDown).then([] {
    EXPECT_EQ(text_row(2), padded("the only line", 56));
    EXPECT_EQ(text_row(3), std::string(56, ' '));
  });
  h.term().key(keys::kEsc);
  h.run();
}

TEST(HelpView, DownFromTheLastListedTopicScrollsTheList) {
  Help h(false);
  // 22 topics fit on rows 2 to 23. Opened at 22, the list shows 1 to 22 with the selection at the
  // bottom, so Down to 23 has to move the start of the list to topic 2.
  h.write(topics(30));
  h.term().ext(keys::kDown);
  h.expect_selected(23, 23);
  h.term().then([] { EXPECT_EQ(list_row(2), padded("TOPIC 02", 20)); });
  h.term().key(keys::kEsc);
  EXPECT_EQ(h.run(22), 23);
}

// The list shows topics f.. on rows 2..23 of columns 2..21, framed by rows 1 and 24 and
// columns 1 and 22. The pointer starts away from the selected topic, in the text window.
TEST(HelpView, TheMouseSelectsTheTopicUnderThePointer) {
  using Script = std::function<void(console::ScriptedTerminal&)>;
  // With the list starting at topic 1, a pointer on row r selects topic r - 1: row 6 gives 5.
  // Opened at 22, two movements on row 24 lead to 23 and 24. Opened at 25, the list starts at 9,
  // so row 2 selects 9 and row 1 then steps back to 8. The script without Esc relies on the right
  // click to close the viewer.
  const struct {
    const char* what;
    int opened_at;
    Script script;
    int selected;
  } cases[] = {
      {"point at topic 5, right click", 1, [](auto& t) { t.move(6, 10).click(2); }, 5},
      {"point at topic 9 and back up to 4, Esc", 1,
       [](auto& t) { t.move(10, 10).move(5, 21).key(keys::kEsc); }, 4},
      {"pointing at the text changes nothing", 1, [](auto& t) { t.move(6, 23).key(keys::kEsc); },
       1},
      {"a pointer at rest on topic 1 does not hold the selection", 1,
       [](auto& t) { t.move(2, 10).ext(keys::kDown).ext(keys::kDown).key(keys::kEsc); }, 3},
      {"a left click pages the topic clicked", 1, [](auto& t) { t.click(0, 8, 1).key(keys::kEsc); },
       7},
      {"the frame below scrolls by one a movement", 22,
       [](auto& t) { t.move(24, 10).move(24, 11).key(keys::kEsc); }, 24},
      {"the frame above scrolls back by one", 25,
       [](auto& t) { t.move(2, 10).move(1, 10).key(keys::kEsc); }, 8},
      {"the frame above the first topic stays", 1, [](auto& t) { t.move(1, 10).key(keys::kEsc); },
       1},
  };
  for (const auto& c : cases) {
    Help h;
    h.write(topics(30));
    h.term().move(12, 60);
    c.script(h.term());
    EXPECT_EQ(h.run(c.opened_at), c.selected) << c.what;
  }
}

TEST(HelpView, PointingAtTheFrameRowScrollsTheList) {
  Help h;
  h.write(topics(30));
  h.term().move(12, 60).move(24, 10);
  h.expect_selected(23, 23);
  h.term().then([] { EXPECT_EQ(list_row(2), padded("TOPIC 02", 20)); });
  h.term().move(23, 10);  // back on the list: no scrolling
  h.expect_selected(23, 23);
  h.term().click(2);
  EXPECT_EQ(h.run(22), 23);
}

TEST(HelpView, OpensAtTheTopicPassedIn) {
  struct Case {
    int topic;
    int first_listed;
    int selected;
  };
  // The last full list of 30 topics starts at 9, as 9 + 21 = 30, and both 25 and 30 open there. 22
  // still fits a list from 1. The values 0, 31 and -4 name no topic and open at 1.
  for (const Case& c : {Case{25, 9, 25}, Case{30, 9, 30}, Case{22, 1, 22}, Case{0, 1, 1},
                        Case{31, 1, 1}, Case{-4, 1, 1}}) {
    Help h(false);
    h.write(topics(30));
    h.term().then(
        [&] { EXPECT_EQ(list_row(2), padded("TOPIC " + two(c.first_listed), 20)) << c.topic; });
    h.expect_selected(c.selected, 2 + c.selected - c.first_listed);
    h.term().key(keys::kEsc);
    EXPECT_EQ(h.run(c.topic), c.selected);
  }
}

TEST(HelpView, SelectedTopicStaysInViewFarFromTheEnd) {
  Help h(false);
  // The last full list of 60 topics starts at 39, which would leave topic 23 out of sight above
  // it. In a list from 2 it is on row 23, the lowest one.
  h.write(topics(60));
  h.expect_selected(23, 23);  // listed from topic 2, not from 39
  h.term().key(keys::kEsc);
  EXPECT_EQ(h.run(23), 23);
}

TEST(HelpView, PagesThroughALongTopic) {
  Help h;
  h.write(topics(2, 40));
  auto lines_from = [](int first, int last) {
    return [=] {
      for (int row = 2; row <= 23; ++row) {
        const int line = first + row - 2;
        const std::string want = line <= last ? padded("T01 line " + std::to_string(line), 56)
                                              : std::string(56, ' ');
        EXPECT_EQ(text_row(row), want) << "row " << row << " from " << first;
      }
    };
  };
  // A page step is 21 lines, so the bottom line of a full page becomes the top line of the next: 1
  // to 22. The second step would reach 43 and is held at the last line, 40. PgUp then gives 40 -
  // 21 = 19, and a further page up stops at 1 instead of -2.
  h.term().ext(keys::kPgDn).then(lines_from(22, 40));
  h.term().ext(keys::kPgDn).then(lines_from(40, 40));
  h.term().ext(keys::kPgUp).then(lines_from(19, 40));
  // The buttons do what the help on help says: left pages down, middle pages up.
  h.term().click(1).then(lines_from(1, 40));
  h.term().click(0).then(lines_from(22, 40));
  h.term().click(0).then(lines_from(40, 40));
  h.term().key(keys::kEsc);
  h.run();
}

TEST(HelpView, HelpOnHelpRingsForAnythingButEsc) {
  Help h;
  h.write(topics(3, 30));
  h.term().ext(keys::kPgDn).ext(keys::kF1).then([&] {
    EXPECT_EQ(text_row(2), std::string(56, ' '));
    EXPECT_EQ(text_row(4), padded("    *** HOW TO USE ONLINE HELP ***", 56));
    EXPECT_EQ(text_row(7), padded("  Use Up/Dn arrows to select a TOPIC", 56));
    EXPECT_EQ(text_row(13), padded("  Click LEFT  button to Page Down in text", 56));
    EXPECT_EQ(text_row(14), padded("  Click MID   button to Page Up   in text", 56));
    EXPECT_EQ(text_row(17), padded("    *** Press ESC to view TOPIC ***", 56));
    EXPECT_EQ(text_row(18), std::string(56, ' '));
    EXPECT_EQ(h.term().bells(), 0);
  });
  h.term().key(keys::kEnter).then([&] { EXPECT_EQ(h.term().bells(), 1); });
  h.term().move(12, 60).move(11, 10).then([&] {
    EXPECT_EQ(h.term().bells(), 2);  // one bell for pointing at a topic, none unchanged
    EXPECT_EQ(list_row(2), padded("TOPIC 01", 20));
    EXPECT_EQ(ScriptedSession::attr(2, 2), 0x70);
  });
  // The first Esc closes just the help text and the second one ends the viewer. Neither rings, so
  // the count is still 2 at the end.
  h.term().key(keys::kEsc).then([] {
    EXPECT_EQ(text_row(2), padded("T01 line 22", 56));  // back at the same page
  });
  h.term().key(keys::kEsc);
  EXPECT_EQ(h.run(), 1);
  EXPECT_EQ(h.term().bells(), 2);
}

TEST(HelpView, UnusableFilesOnlyRingTheBell) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
  };
  // The sizes are one byte outside the limits: 2 + 26 = 28, where 29 bytes open, and 2 + 65534 =
  // 65536. The count needs an explicit length, because a plain literal would end at its zero byte.
  const std::vector<Case> cases = {
      {"missing", ""},
      {"28 bytes", std::string("\x01\x00", 2) + std::string(26, ' ')},
      {"over 65535 bytes", std::string("\x01\x00", 2) + std::string(65534, ' ')},
  };
  for (const Case& c : cases) {
    Help h;
    if (!c.bytes.empty()) h.write(c.bytes);
    console::SCRWRITE("keep me", 3, 3, 0x1E);
    const console::ScreenCells before = console::screen();
    EXPECT_EQ(h.run(5), 5) << c.what;
    EXPECT_EQ(h.term().bells(), 1) << c.what;
    EXPECT_EQ(console::screen(), before) << c.what;
  }
  {
    ScriptedSession s;
    int topic = 4;
    help::HELPVIEW("", topic);
    EXPECT_EQ(topic, 4);
    EXPECT_EQ(s.term().bells(), 1);
  }
}

TEST(HelpView, SmallestUsableFileOpens) {
  Help h(false);
  // The header takes 56 bytes, so the 27 Z bytes all lie within it and the file has no record.
  // None of them may show up as a name or as text.
  h.write(std::string("\x00\x00", 2) + std::string(27, 'Z'));  // 29 bytes, no topics
  h.term().then([] {
    EXPECT_EQ(list_row(2), std::string(20, ' '));
    EXPECT_EQ(text_row(2), std::string(56, ' '));
  });
  h.term().ext(keys::kDown).ext(keys::kEnd).ext(keys::kPgDn).key(keys::kEsc);
  EXPECT_EQ(h.run(), 1);
}

// Raw help-file bytes: a header with count N and records as given.
std::string le16(int v) {
  // Low byte first, in two's complement for negative values: 500 gives F4 01 and -100 gives 9C FF.
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
// 20 bytes of name, then first line and count in two bytes each, then blanks. A longer name is cut
// at 20 so that the numbers stay in place.
std::string entry(std::string name, int first, int count) {
  name.resize(20, ' ');
  return padded(name + le16(first) + le16(count), 56);
}

TEST(HelpView, DirectoryPointingOutsideTheFileShowsBlanks) {
  Help h(false);
  const std::string line = padded("REAL LINE", 56);
  // Records count from 1 after the header, so the four entries are records 1 to 4 and the real
  // line is record 5, the one that PAST END and NEGATIVE COUNT point at.
  h.write(padded(le16(4), 56) + entry("PAST END", 5, 30) + entry("BEFORE START", -100, 200) +
          entry("HUGE", 32767, 32767) + entry("NEGATIVE COUNT", 5, -32768) + line);
  h.term().then([&] {
    EXPECT_EQ(text_row(2), line);  // line 5 is in the file
    for (int row = 3; row <= 23; ++row) EXPECT_EQ(text_row(row), std::string(56, ' ')) << row;
  });
  h.term().ext(keys::kPgDn).then([] {
    for (int row = 2; row <= 23; ++row) EXPECT_EQ(text_row(row), std::string(56, ' ')) << row;
  });
  h.term().ext(keys::kDown).then([&] {
    // Lines -100 .. 98: of these only line 5 is in the file, on a later page.
    for (int row = 2; row <= 23; ++row) EXPECT_EQ(text_row(row), std::string(56, ' ')) << row;
  });
  for (int i = 0; i < 5; ++i) h.term().ext(keys::kPgDn);
  h.term().then([&] {
    // p = 106: the first row shows line 5.
    EXPECT_EQ(text_row(2), line);
  });
  // The second line of HUGE would be record 32768, more than a signed 16-bit number holds, and
  // paging there must still leave the next topic reachable.
  h.term().ext(keys::kDown).ext(keys::kPgDn).ext(keys::kPgDn).ext(keys::kDown).ext(keys::kPgDn);
  h.term().then([] {
    EXPECT_EQ(ScriptedSession::text(1, 24, 18), "[ NEGATIVE COUNT ]");
    for (int row = 2; row <= 23; ++row) EXPECT_EQ(text_row(row), std::string(56, ' ')) << row;
  });
  h.term().key(keys::kEsc);
  EXPECT_EQ(h.run(), 4);
}

TEST(HelpView, AHeaderCountOfZeroOrLessStillShowsTheTextOfEntryOne) {
  for (const int count : {0, -3}) {
    SCOPED_TRACE(count);
    Help h(false);
    // The entry is record 1 and asks for three lines from record 2. Records 2 and 3 hold text and
    // record 4 does not exist, so the third row is blank.
    h.write(padded(le16(count), 56) + entry("ONLY", 2, 3) + padded("FIRST LINE", 56) +
            padded("SECOND LINE", 56));
    h.term().then([] {
      EXPECT_EQ(ScriptedSession::text(1, 24, 8), "[ ONLY ]");
      EXPECT_EQ(text_row(2), padded("FIRST LINE", 56));
      EXPECT_EQ(text_row(3), padded("SECOND LINE", 56));
      EXPECT_EQ(text_row(4), std::string(56, ' '));
    });
    h.term().ext(keys::kDown).key(keys::kEsc);
    EXPECT_EQ(h.run(), 1);
  }
}

TEST(HelpView, TopicCountBeyondTheDirectoryListsOnlyWhatTheFileHas) {
  Help h(false);
  // 500 topics claimed, three records in the file: three entries can be listed, and the
  // third one's pointers (blanks) lead nowhere.
  h.write(padded(le16(500), 56) + entry("ONE", 3, 2) + entry("TWO", 3, 2) + padded("LINE", 56));
  // The text line is listed as a third entry too, since whole records in the file limit the
  // directory, not the place where text begins. Its number fields are pairs of blanks, 0x2020 or
  // 8224, far past the three records.
  h.term().then([] {
    EXPECT_EQ(list_row(2), padded("ONE", 20));
    EXPECT_EQ(list_row(4), padded("LINE", 20));
    EXPECT_EQ(list_row(5), std::string(20, ' '));
    EXPECT_EQ(list_row(6), std::string(20, ' '));
    EXPECT_EQ(text_row(2), padded("LINE", 56));
  });
  h.term().ext(keys::kEnd).ext(keys::kDown).then([] {
    EXPECT_EQ(list_row(2), padded("ONE", 20));
    EXPECT_EQ(ScriptedSession::attr(4, 2), 0x70);
    EXPECT_EQ(ScriptedSession::attr(5, 2), 0x07);
    for (int row = 2; row <= 23; ++row) EXPECT_EQ(text_row(row), std::string(56, ' ')) << row;
  });
  h.term().key(keys::kEsc);
  EXPECT_EQ(h.run(400), 3);  // 400 is beyond the topics: the viewer opened at 1
}

TEST(HelpView, ATruncatedLastLineShowsBlanksAfterWhatWasRead) {
  Help h(false);
  // PARTIAL fills 7 bytes of record 2, and the other 49 cells of its row are blanks. The entry
  // asks for records 2 to 5, of which the file has nothing after this one.
  h.write(padded(le16(1), 56) + entry("CUT", 2, 4) + "PARTIAL");
  h.term().then([] {
    EXPECT_EQ(text_row(2), padded("PARTIAL", 56));
    EXPECT_EQ(text_row(3), std::string(56, ' '));
    EXPECT_EQ(text_row(4), std::string(56, ' '));
  });
  h.term().key(keys::kEsc);
  h.run();
}

}  // namespace
