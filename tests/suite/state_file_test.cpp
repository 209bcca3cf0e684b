// The hand-over state file: what goes in comes out, and hostile bytes are refused.

#include "suite/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

#include "support/fixtures.h"
#include "system/sys_flags.h"
#include "system/sys_io.h"

namespace {

using state::SharedState;

// A state with something unusual in every kind of item.
SharedState sample_state() {
  // The values are picked to be hard to carry: negative numbers, control bytes, quotes and NULs.
  // Other tests change single items of this state, so it has to stay valid as a whole and in
  // agreement with sample_shapes().
  SharedState s;
  s.data_dir = "C:\\KS\\DATA\\";
  s.fg = 14;
  s.bg = 17;
  s.monochrome = 0;
  s.attr.normal = 0x1E;
  s.printer_device = "LPT1:";
  // The text is split in two because E is a hex digit: written together, the escape would take it
  // in and no longer mean the byte 0x1B.
  s.printer_start = std::string(
      "\x1b"
      "E",
      2);
  s.config_texts[8] = "last text";
  s.config_number = -3;
  s.program_dir = "C:\\KS\\";
  // The same 40 stands in channels[3] below and in sample_shapes(). All three have to change
  // together, or the state is refused.
  s.specs[state::TEAMS].record_length = 40;
  s.specs[state::TEAMS].field_count = 2;
  // Fields are counted from 1. Each must end inside the record: this one covers bytes 0 to 19 and
  // the next one bytes 20 to 27 of the 40.
  s.specs[state::TEAMS].fields[1] = {"NAME: ", 2, 0, 20, "XXXXXXXXXXXXXXXXXXXX", 20};
  s.specs[state::TEAMS].fields[2] = {"PCT: ", 6, 20, 8, "#.###", 5};
  s.specs[state::TEAMS].pages[1][0].field = 2;
  s.specs[state::TEAMS].pages[1][1] = {1, 5, 10};
  s.specs[state::TEAMS].rules[0].target = 1;
  s.specs[state::TEAMS].rules[1] = {2, 5, 3, 6};
  // The length is given because the text holds a NUL, at which a plain literal would end. The NUL,
  // the 0xFF, the quote and the backslash test the escapes of the file's quoted texts.
  s.image[state::TEAMS][1].raw = std::string("CUBS\0\xff\"\\ x", 10);
  // Too large for 16 bits, whose lowest value is -32768, so a reader that narrows image integers
  // is caught.
  s.image[state::TEAMS][2].integer = -70000;
  // The sum is not exactly 0.3 but 0.30000000000000004 when written out. It survives only if the
  // file keeps enough digits, since the comparison later is exact.
  s.image[state::TEAMS][2].real = 0.1 + 0.2;
  // Channel numbers are one above the file's index: TEAMS is 2, so its channel is 3. Descriptor 7
  // is just a number here, and tests that let receive_state() look at the real files replace it.
  s.channels[3] = {7, 40};
  // Must differ from the descriptors in channels, as a lock on a record file's descriptor is
  // refused.
  s.lock_fd = 9;
  s.counters[state::PLAYER] = {12, 14, 2, 1200};
  s.entry_length[state::PLAYER] = 52;
  s.age_cutoff = std::string("\x5f\x07\x1f", 3);
  // A stamp has exactly three bytes, and the reader refuses any other length.
  s.edit_stamp = std::string("\x60\x01\x02", 3);
  s.charter_name = "EAST SIDE YOUTH";
  s.heading = "ROSTER";
  s.printer_end = "\f";
  // The first key starts with a NUL, so its length of two has to be given.
  s.answer_keys = {std::string("\0\x3b", 2), "Q"};
  s.help_file = "KSHELP";
  s.help_topic = 4;
  s.mouse = 0;
  s.request_code = 1;
  s.return_flag = 9;
  return s;
}

// File tables the sample state agrees with: TEAMS records of 40 bytes.
suite::FileShapes sample_shapes() {
  // A fresh state supplies the index entry lengths, so the tables follow the program's own
  // defaults.
  const SharedState defaults;
  // The order is that of the file indexes, because the loop below uses the position as the index.
  // The names have no extension, and the files they stand for end in .DBR.
  const std::string_view names[] = {"CHARTER", "LEAGUE", "TEAMS", "ADULTS", "PLAYER", "SPONSORS"};
  suite::FileShapes shapes;
  for (int f = 0; f < state::kFileCount; ++f) {
    shapes[static_cast<std::size_t>(f)] = {names[f], f == state::TEAMS ? 40 : 100,
                                           defaults.entry_length[f]};
  }
  return shapes;
}

// Returns the reader's problem text, which is empty when the bytes were accepted. For tests that
// don't look at handles, which are dropped here.
std::string parse(std::string_view bytes, SharedState& into) {
  suite::Handles handles;
  return suite::parse_state(bytes, into, handles);
}

// Compares item by item and not the states as a whole, because working items such as current_path
// are not carried and may differ.
void expect_same_carried(const SharedState& a, const SharedState& b) {
  EXPECT_EQ(a.data_dir, b.data_dir);
  EXPECT_EQ(a.fg, b.fg);
  EXPECT_EQ(a.bg, b.bg);
  EXPECT_EQ(a.attr.normal, b.attr.normal);
  EXPECT_EQ(a.printer_device, b.printer_device);
  EXPECT_EQ(a.printer_start, b.printer_start);
  EXPECT_EQ(a.config_texts, b.config_texts);
  EXPECT_EQ(a.config_number, b.config_number);
  EXPECT_EQ(a.program_dir, b.program_dir);
  for (int f = 0; f < state::kFileCount; ++f) {
    const auto& x = a.specs[f];
    const auto& y = b.specs[f];
    EXPECT_EQ(x.record_length, y.record_length);
    EXPECT_EQ(x.field_count, y.field_count);
    // Runs over all field slots and not just the first field_count, so that a value that ends up
    // in an unused slot is noticed too.
    for (int k = 0; k < state::kMaxFields; ++k) {
      EXPECT_EQ(x.fields[k].label, y.fields[k].label);
      EXPECT_EQ(x.fields[k].type, y.fields[k].type);
      EXPECT_EQ(x.fields[k].offset, y.fields[k].offset);
      EXPECT_EQ(x.fields[k].length, y.fields[k].length);
      EXPECT_EQ(x.fields[k].picture, y.fields[k].picture);
      EXPECT_EQ(a.image[f][k].raw, b.image[f][k].raw);
      EXPECT_EQ(a.image[f][k].integer, b.image[f][k].integer);
      EXPECT_EQ(a.image[f][k].real, b.image[f][k].real);
    }
    EXPECT_EQ(x.pages[1][1].row, y.pages[1][1].row);
    EXPECT_EQ(x.rules[1].operation, y.rules[1].operation);
    EXPECT_EQ(a.counters[f].nt, b.counters[f].nt);
    EXPECT_EQ(a.counters[f].mx, b.counters[f].mx);
    EXPECT_EQ(a.entry_length[f], b.entry_length[f]);
    // Channels count from 1 and files from 0, hence the f + 1.
    EXPECT_EQ(a.channels[f + 1].fd, b.channels[f + 1].fd);
    EXPECT_EQ(a.channels[f + 1].record_length, b.channels[f + 1].record_length);
  }
  EXPECT_EQ(a.age_cutoff, b.age_cutoff);
  EXPECT_EQ(a.edit_stamp, b.edit_stamp);
  EXPECT_EQ(a.charter_name, b.charter_name);
  EXPECT_EQ(a.heading, b.heading);
  EXPECT_EQ(a.printer_end, b.printer_end);
  EXPECT_EQ(a.answer_keys, b.answer_keys);
  EXPECT_EQ(a.help_file, b.help_file);
  EXPECT_EQ(a.help_topic, b.help_topic);
  EXPECT_EQ(a.mouse, b.mouse);
  EXPECT_EQ(a.request_code, b.request_code);
  EXPECT_EQ(a.return_flag, b.return_flag);
  EXPECT_EQ(a.lock_fd, b.lock_fd);
}

TEST(StateFile, EveryItemComesBackAsItWent) {
  const SharedState sent = sample_state();
  SharedState got;
  got.current_path = "kept";  // working items are not carried
  // An assertion, since comparing the items means nothing once the file was refused.
  ASSERT_EQ(parse(suite::format_state(sent), got), "");
  expect_same_carried(sent, got);
  EXPECT_EQ(got.current_path, "kept");
}

// A data folder of any length travels whole; version 1 cannot carry one over 255 bytes,
// and a version-1 file that claims one is refused rather than cut.
TEST(StateFile, ALongDataFolderTravelsWholeFromVersionTwoOn) {
  // 255 is the longest folder version 1 can carry, 256 is the first it cannot, and 4095 is just
  // below the 4096 that version 2 refuses.
  for (std::size_t length : {255u, 256u, 4095u}) {
    SharedState sent = sample_state();
    // The slash and the backslash count too, so length - 2 letters between them make the text
    // exactly length bytes long.
    sent.data_dir = "/" + std::string(length - 2, 'd') + "\\";
    const std::string bytes = suite::format_state(sent);
    // The first line is 14 bytes with its line end. Short folders are written as version 3 as
    // well, so the version does not depend on the length.
    EXPECT_EQ(bytes.substr(0, 14), "SUITE-STATE 3\n") << length;
    SharedState got;
    ASSERT_EQ(parse(bytes, got), "") << length;
    EXPECT_EQ(got.data_dir, sent.data_dir);
  }
  SharedState got;
  EXPECT_EQ(parse("SUITE-STATE 1\ndata_dir \"" + std::string(256, 'd') + "\"\nEND\n", got),
            "data_dir too long");
}

TEST(StateFile, ItemsLeftOutTakeTheirDefaults) {
  // Starts from a full state, so the defaults checked below must have been written over the old
  // values and were not simply there before.
  SharedState got = sample_state();
  // In the file a backslash inside a text is written as the escape \x5C, which comes back as the
  // single character.
  ASSERT_EQ(parse("SUITE-STATE 1\ndata_dir \"D:\\x5C\"\nEND\n", got), "");
  EXPECT_EQ(got.data_dir, "D:\\");
  EXPECT_EQ(got.request_code, 0);
  EXPECT_EQ(got.channels[3].fd, -1);
  EXPECT_EQ(got.lock_fd, -1);
  EXPECT_EQ(got.image[state::TEAMS][1].raw, "");
}

// Each case is a valid file with one line replaced, added or removed.
TEST(StateFile, MalformedFilesAreRefusedAndChangeNothing) {
  const std::string good = "SUITE-STATE 1\ndata_dir \"X\\x5C\"\nEND\n";
  // Many rows stand one step past a limit: 256 for an attribute byte, 32768 for a 16-bit number, 6
  // for a file index that ends at 5, 81 for a width on 80 columns. In "field outside its record"
  // offset 8 plus length 5 gives 13, beyond the 10 bytes of the record. For the channel with
  // another length, channel 3 belongs to specification 2, and 12 does not match 10.
  const struct {
    const char* what;
    // A std::string, because some rows are put together from long runs of one letter.
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"wrong magic", "STATE 1\nEND\n"},
      {"later version", "SUITE-STATE 4\nEND\n"},
      {"lock in version 1", "SUITE-STATE 1\nlock.fd 9\nEND\n"},
      {"lock on a record file",
       "SUITE-STATE 2\nchannel.fd 1 7\nchannel.record_length 1 10\nlock.fd 7\nEND\n"},
      {"lock on a standard descriptor", "SUITE-STATE 2\nlock.fd 2\nEND\n"},
      {"data folder longer than a path",
       "SUITE-STATE 2\ndata_dir \"" + std::string(4096, 'A') + "\"\nEND\n"},
      {"no end", "SUITE-STATE 1\ndata_dir \"X\"\n"},
      {"last line open", "SUITE-STATE 1\nEND"},
      {"text after the end", good + "fg 1\n"},
      {"unknown item", "SUITE-STATE 1\ncolour 3\nEND\n"},
      {"item twice", "SUITE-STATE 1\nfg 1\nfg 2\nEND\n"},
      {"number out of range", "SUITE-STATE 1\nattr.normal 256\nEND\n"},
      {"16-bit overflow", "SUITE-STATE 1\nfg 32768\nEND\n"},
      {"not a number", "SUITE-STATE 1\nfg 1x\nEND\n"},
      {"index out of range", "SUITE-STATE 1\ncounters.nt 6 1\nEND\n"},
      {"negative index", "SUITE-STATE 1\nspec.field.type 1 -1 2\nEND\n"},
      {"missing index", "SUITE-STATE 1\nspec.field.type 1\nEND\n"},
      {"record channel 0", "SUITE-STATE 1\nchannel.fd 0 5\nEND\n"},
      {"unquoted text", "SUITE-STATE 1\ndata_dir X\nEND\n"},
      {"bad escape", "SUITE-STATE 1\ndata_dir \"\\q1\"\nEND\n"},
      {"short escape", "SUITE-STATE 1\ndata_dir \"\\x5\"\nEND\n"},
      {"raw control byte", "SUITE-STATE 1\nheading \"a\tb\"\nEND\n"},
      {"NUL in a path", "SUITE-STATE 1\ndata_dir \"A\\x00B\"\nEND\n"},
      {"text too long", "SUITE-STATE 1\ndata_dir \"" + std::string(256, 'A') + "\"\nEND\n"},
      {"stamp not 3 bytes", "SUITE-STATE 1\nedit_stamp \"ab\"\nEND\n"},
      {"field outside its record",
       "SUITE-STATE 1\nspec.record_length 2 10\nspec.field.offset 2 1 8\nspec.field.length 2 1 "
       "5\nEND\n"},
      {"empty field past its record",
       "SUITE-STATE 1\nspec.record_length 2 10\nspec.field.offset 2 1 8192\nEND\n"},
      {"channel with another record length than its file",
       "SUITE-STATE 1\nspec.record_length 2 10\nchannel.fd 3 7\nchannel.record_length 3 12\nEND\n"},
      {"field wider than the screen", "SUITE-STATE 1\nspec.field.width 1 1 81\nEND\n"},
      {"too many positions", "SUITE-STATE 1\nspec.page.field 1 0 0 41\nEND\n"},
      {"too many rules", "SUITE-STATE 1\nspec.rule.target 1 0 21\nEND\n"},
      {"standard descriptor", "SUITE-STATE 1\nchannel.fd 1 2\nchannel.record_length 1 10\nEND\n"},
      {"open file without length", "SUITE-STATE 1\nchannel.fd 1 7\nEND\n"},
      {"not finite", "SUITE-STATE 1\nimage.real 1 1 inf\nEND\n"},
      {"carriage return", "SUITE-STATE 1\r\nEND\r\n"},
  };
  for (const auto& c : cases) {
    // Filled with the sample and not left empty, so an item that was reset to its default shows up
    // as well as one that was overwritten.
    SharedState s = sample_state();
    EXPECT_NE(parse(c.bytes, s), "") << c.what;
    expect_same_carried(s, sample_state());
  }
}

// Version 3 names open files by handle too; the handles stay beside the state, as they
// are the writer's numbers and no descriptors of the reader.
TEST(StateFile, HandlesComeBackBesideTheState) {
  SharedState sent = sample_state();
  // Descriptors and handles may not be mixed in one file, so the sample's descriptors are taken
  // out before handles are added.
  sent.channels[3].fd = -1;
  sent.lock_fd = -1;
  suite::Handles handles;
  // The largest value of a signed 32-bit number, and still accepted. One more is refused in the
  // next test.
  handles.channels[3] = 2147483647;
  handles.lock = 0x1A4;
  const std::string bytes = suite::format_state(sent, handles);
  // The line end in front ties the match to the start of a line, and the one behind it to the
  // whole number. Handles are written in decimal, so 0x1A4 appears as 420.
  EXPECT_NE(bytes.find("\nchannel.handle 3 2147483647\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\nlock.handle 420\n"), std::string::npos) << bytes;
  SharedState got;
  suite::Handles got_handles;
  ASSERT_EQ(suite::parse_state(bytes, got, got_handles), "");
  expect_same_carried(sent, got);
  // The handles come back in their own structure, while the channels of the state itself stay at
  // -1.
  EXPECT_EQ(got_handles.channels, handles.channels);
  EXPECT_EQ(got_handles.lock, handles.lock);
  // None named: none written, and the reader's stay as they were.
  EXPECT_EQ(suite::format_state(sent).find(".handle"), std::string::npos);
}

TEST(StateFile, HandlesOutsideVersionThreeOrBesideDescriptorsAreRefused) {
  // A named record file needs its record length too. Rows add this line so that they are refused
  // for their own reason and not for a missing length.
  const std::string teams = "channel.record_length 3 40\n";
  const struct {
    const char* what;
    std::string bytes;
    // Where the exact text is given, it shows which rule refused the file, since several rows
    // could break more than one.
    std::string problem;  // "" for any
  } cases[] = {
      {"a channel's handle in version 2", "SUITE-STATE 2\nchannel.handle 3 100\n" + teams + "END\n",
       "channel.handle is not an item of version 2"},
      {"the lock's handle in version 1", "SUITE-STATE 1\nlock.handle -1\nEND\n",
       "lock.handle is not an item of version 1"},
      {"a channel by descriptor and by handle",
       "SUITE-STATE 3\nchannel.fd 3 7\nchannel.handle 3 100\n" + teams + "END\n",
       "open files named by descriptor and by handle"},
      {"a channel by handle, the lock by descriptor",
       "SUITE-STATE 3\nchannel.handle 3 100\n" + teams + "lock.fd 9\nEND\n",
       "open files named by descriptor and by handle"},
      {"the lock on a record file's handle",
       "SUITE-STATE 3\nchannel.handle 3 100\n" + teams + "lock.handle 100\nEND\n",
       "folder lock on a record file's handle"},
      {"a handle without a record length", "SUITE-STATE 3\nchannel.handle 3 100\nEND\n",
       "open record file without a record length"},
      {"a handle and another record length than the file's",
       "SUITE-STATE 3\nspec.record_length 2 40\nchannel.handle 3 100\nchannel.record_length 3 "
       "41\nEND\n",
       ""},
      {"handle 0", "SUITE-STATE 3\nchannel.handle 3 0\n" + teams + "END\n", ""},
      {"a handle past 32 bits", "SUITE-STATE 3\nlock.handle 2147483648\nEND\n", ""},
      {"a negative handle", "SUITE-STATE 3\nlock.handle -2\nEND\n", ""},
      {"channel 7", "SUITE-STATE 3\nchannel.handle 7 100\nEND\n", ""},
      {"a handle twice", "SUITE-STATE 3\nlock.handle 8\nlock.handle 8\nEND\n", ""},
  };
  for (const auto& c : cases) {
    SharedState s = sample_state();
    suite::Handles handles;
    // A marker that no row contains. If it is still there afterwards, the refused file changed
    // nothing in the handles either.
    handles.lock = 77;
    const std::string problem = suite::parse_state(c.bytes, s, handles);
    EXPECT_NE(problem, "") << c.what;
    if (!c.problem.empty()) {
      EXPECT_EQ(problem, c.problem) << c.what;
    }
    expect_same_carried(s, sample_state());
    EXPECT_EQ(handles.lock, 77) << c.what;
  }
}

// Damaged copies of a real state file: every one is either refused untouched or read
// into a state whose tables still hold only in-range values (ASan watches the rest).
TEST(StateFile, DamagedFilesNeverBreakTheReader) {
  const std::string good = suite::format_state(sample_state());
  // The fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = good;
    // Between one and four edits, which is little enough that some copies may still be read and
    // reach the check of the accepted state.
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % bytes.size();
      switch (rng() % 3) {
        case 0: bytes[at] = static_cast<char>(rng() % 256); break;
        // Removes one to eight bytes, and erase() stops by itself at the end of the text.
        case 1: bytes.erase(at, 1 + rng() % 8); break;
        // Inserts one of eight characters that matter to the format, such as a digit, a minus
        // sign, a quote, a backslash or a line end.
        default: bytes.insert(at, 1, "0-9 \"\\x\n"[rng() % 8]); break;
      }
      // The next edit takes a remainder by the size, which must not be zero.
      if (bytes.empty()) bytes = "\n";
    }
    SharedState s;
    // An accepted state has to keep each field inside its record, which is what code that reads
    // fields by offset and length relies on. A field of length 0 takes up no bytes and counts as
    // 0.
    if (parse(bytes, s).empty()) {
      for (const auto& spec : s.specs)
        for (const auto& field : spec.fields)
          ASSERT_LE(field.length == 0 ? 0 : field.offset + field.length, spec.record_length);
    } else {
      // The undamaged file sets a data folder, so an empty one shows that nothing was stored
      // before the refusal.
      ASSERT_EQ(s.data_dir, "");
    }
  }
}

// A state that parses is still refused when it does not fit the file tables.
TEST(StateFile, ShapesOtherThanTheTablesAreRefused) {
  const struct {
    const char* what;
    // A plain function pointer is enough, as the edits capture nothing.
    void (*edit)(SharedState&);
  } cases[] = {
      {"a specification's record length",
       [](SharedState& s) { s.specs[state::TEAMS].record_length = 41; }},
      {"a channel's record length", [](SharedState& s) { s.channels[3].record_length = 39; }},
      {"an index entry as wide as 1024 columns",
       [](SharedState& s) { s.entry_length[state::PLAYER] = 1024; }},
  };
  // The unchanged sample has to pass first. Otherwise the refusals below could have a cause other
  // than the edit.
  EXPECT_EQ(suite::check_shapes(sample_state(), sample_shapes()), "");
  for (const auto& c : cases) {
    SharedState s = sample_state();
    c.edit(s);
    EXPECT_NE(suite::check_shapes(s, sample_shapes()), "") << c.what;
  }
}

// Each channel must be the record file of its own name, and no other channel's.
TEST(StateFile, ChannelsMustBeTheRecordFilesTheyNameAndOpen) {
  testing_support::TempDir dir;
  for (const char* name : {"TEAMS.DBR", "ADULTS.DBR"})
    testing_support::write_file(dir.file(name), "0123456789");
  // The files need their real names in the data folder, because a channel is checked against the
  // file that its name leads to.
  const int teams = sys::open_file(dir.file("TEAMS.DBR"), O_RDWR);
  const int adults = sys::open_file(dir.file("ADULTS.DBR"), O_RDWR);
  const int folder = sys::open(dir.path(), O_RDONLY | O_DIRECTORY);
  // Records are overwritten in place: reading and writing, never appending.
  const int read_only = sys::open_file(dir.file("TEAMS.DBR"), O_RDONLY);
  const int write_only = sys::open_file(dir.file("TEAMS.DBR"), O_WRONLY);
  const int appending = sys::open_file(dir.file("TEAMS.DBR"), O_RDWR | O_APPEND);
  // The smallest of the six covers them all: a failed open gives -1, and numbers below 3 are the
  // standard descriptors, which a channel may not use.
  ASSERT_GE(std::min({teams, adults, folder, read_only, write_only, appending}), 3);
  const struct {
    const char* what;
    // Goes to channel 3, and adults_fd to channel 4. A -1 means that the channel is not open,
    // which is no problem in itself.
    int teams_fd;
    int adults_fd;
    const char* problem;
  } cases[] = {
      {"each on its own file", teams, adults, ""},
      {"TEAMS on the descriptor of ADULTS.DBR", adults, -1, "channel 3 is not TEAMS.DBR"},
      {"two channels on one file", teams, teams, "channel 4 is not ADULTS.DBR"},
      {"a folder", folder, -1, "is not a regular file"},
      {"a descriptor that is not open", teams + 100, -1, "is not open"},
      {"read only", read_only, -1, "record file TEAMS.DBR is not open for reading and writing"},
      {"write only", write_only, -1, "record file TEAMS.DBR is not open for reading and writing"},
      {"appending", appending, -1, "record file TEAMS.DBR is open for appending"},
  };
  for (const auto& c : cases) {
    SharedState s;
    s.data_dir = dir.path() + "/";
    // The lengths 40 and 100 agree with sample_shapes(), which leaves the descriptor as the thing
    // under test.
    s.channels[state::TEAMS + 1] = {c.teams_fd, 40};
    s.channels[state::ADULTS + 1] = {c.adults_fd, 100};
    const std::string problem = suite::check_channels(s, sample_shapes());
    // The empty case needs a comparison of its own, because a search for an empty text succeeds in
    // any string.
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << c.what;
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    }
  }
  for (int fd : {teams, adults, folder, read_only, write_only, appending}) sys::close(fd);
}

// For tests of the receiving side, which finds the state file through an environment variable.
// Each test gets a folder of its own for the file.
class Receive : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so a variable left set would reach the tests
  // that run later.
  void TearDown() override { unsetenv(suite::kStateVariable); }
  testing_support::TempDir dir;
};

TEST_F(Receive, NoVariableIsAStartOfItsOwn) {
  // The variable may already be set in the environment the tests were started from.
  unsetenv(suite::kStateVariable);
  SharedState s;
  EXPECT_EQ(suite::receive_state(s, sample_shapes()).kind, suite::Received::Kind::None);
}

TEST_F(Receive, AValidFileIsTakenAndRemoved) {
  SharedState sent = sample_state();
  // The sample's descriptors 7 and 9 are made up, and a channel that is not open makes the state
  // unusable. They are taken out so that the file can be accepted.
  sent.channels[3] = {-1, 0};
  sent.lock_fd = -1;
  const std::string path = dir.file("state");
  testing_support::write_file(path, suite::format_state(sent));
  setenv(suite::kStateVariable, path.c_str(), 1);
  SharedState s;
  const suite::Received got = suite::receive_state(s, sample_shapes());
  ASSERT_EQ(got.kind, suite::Received::Kind::Valid) << got.problem;
  EXPECT_EQ(s.data_dir, sent.data_dir);
  EXPECT_EQ(s.request_code, 1);
  // With the variable gone, a program started from here later does not inherit a name whose file
  // no longer exists.
  EXPECT_EQ(std::getenv(suite::kStateVariable), nullptr);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(Receive, AMissingOrBrokenFileIsReportedAndChangesNothing) {
  const std::string path = dir.file("state");
  // The second text has a valid item but no END line, so it looks like a file that was cut off
  // while being written.
  const std::string broken[] = {"", "SUITE-STATE 1\nfg 1\n"};
  for (const std::string& bytes : broken) {
    testing_support::write_file(path, bytes);
    setenv(suite::kStateVariable, path.c_str(), 1);
    SharedState s;
    const suite::Received got = suite::receive_state(s, sample_shapes());
    EXPECT_EQ(got.kind, suite::Received::Kind::Malformed);
    EXPECT_NE(got.problem, "");
    // The second file sets fg to 1, so 0 shows that items read before the fault was found did not
    // reach s.
    EXPECT_EQ(s.fg, 0);
    EXPECT_EQ(access(path.c_str(), F_OK), 0);  // a file that is not ours stays
  }
  setenv(suite::kStateVariable, dir.file("missing").c_str(), 1);
  SharedState s;
  EXPECT_EQ(suite::receive_state(s, sample_shapes()).kind, suite::Received::Kind::Malformed);
  // The variable is removed after a failure too, although a broken file itself is left in place.
  EXPECT_EQ(std::getenv(suite::kStateVariable), nullptr);
#if !defined(_WIN32)
  // A FIFO is refused at once, not waited on for a writer.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  setenv(suite::kStateVariable, dir.file("fifo").c_str(), 1);
  EXPECT_EQ(suite::receive_state(s, sample_shapes()).problem, "state file cannot be opened");
#endif
}

// The state names the record file as a started program knows it (a descriptor on Unix,
// a handle on Windows); the receiver reads it through a descriptor of its own.
TEST_F(Receive, AnOpenRecordFileComesAsADescriptorOfThisProcess) {
  // Records are 40 bytes, so the T's fill the first one and CUBS begins the second, at offset 40.
  testing_support::write_file(dir.file("TEAMS.DBR"), std::string(40, 'T') + "CUBS");
  SharedState sent = sample_state();
  // The folder must be the one that holds TEAMS.DBR, since the receiver checks that channel 3 is
  // that file.
  sent.data_dir = dir.path() + "/";
  sent.lock_fd = -1;
  sent.channels[3] = {sys::open_file(dir.file("TEAMS.DBR"), O_RDWR | O_CLOEXEC), 40};
  ASSERT_GE(sent.channels[3].fd, 3);
  // Writer and receiver are the same process here, so the file named in the state is still open
  // when it is read back.
  const std::string path = suite::write_state_file(sent);
  ASSERT_NE(path, "");
  const bool by_handle = sys::handed_by() == sys::HandedBy::Handle;
  const std::string bytes = testing_support::read_file(path);
  EXPECT_NE(bytes.find(by_handle ? "\nchannel.handle 3 " : "\nchannel.fd 3 "), std::string::npos)
      << bytes;
  setenv(suite::kStateVariable, path.c_str(), 1);
  SharedState s;
  const suite::Received got = suite::receive_state(s, sample_shapes());
  ASSERT_EQ(got.kind, suite::Received::Kind::Valid) << got.problem;
  char record[4] = {};
  // Reads at offset 40, past the first record. That it finds CUBS shows the received descriptor
  // leads to the right file and can be read.
  EXPECT_EQ(sys::pread_full(s.channels[3].fd, record, sizeof record, 40).done, 4u);
  EXPECT_EQ(std::string(record, 4), "CUBS");
  // One file: on Windows two descriptors of this process now share its handle.
  sys::close(s.channels[3].fd);
}

// A state from the other kind of host names files that mean nothing here.
TEST_F(Receive, FilesNamedAsThisHostDoesNotHandThemAreRefused) {
  const bool by_handle = sys::handed_by() == sys::HandedBy::Handle;
  const std::string path = dir.file("state");
  // Well formed as version 3, so the refusal comes from the kind of host and not from the syntax.
  // The kind that this host does not use is the one written.
  testing_support::write_file(path, std::string("SUITE-STATE 3\ndata_dir \"X\\x5C\"\n") +
                                        (by_handle ? "lock.fd 5\n" : "lock.handle 100\n") +
                                        "END\n");
  setenv(suite::kStateVariable, path.c_str(), 1);
  SharedState s;
  const suite::Received got = suite::receive_state(s, sample_shapes());
  EXPECT_EQ(got.kind, suite::Received::Kind::Malformed);
  EXPECT_EQ(got.problem, by_handle ? "files named by descriptor: unusable here"
                                   : "files named by handle: unusable here");
  // The file did set a data folder, so an empty one means that the refused state was not copied.
  EXPECT_EQ(s.data_dir, "");
}

TEST_F(Receive, ARecordFileThatIsNotOpenMakesTheStateUnusable) {
  SharedState sent;
  sent.data_dir = "X\\";
  // No file is opened as 900, so channel 1 names something this process does not have.
  sent.channels[1] = {900, 10};
  const std::string path = dir.file("state");
  testing_support::write_file(path, suite::format_state(sent));
  setenv(suite::kStateVariable, path.c_str(), 1);
  SharedState s;
  EXPECT_EQ(suite::receive_state(s, sample_shapes()).kind, suite::Received::Kind::Malformed);
  EXPECT_EQ(s.data_dir, "");
}

TEST_F(Receive, WrittenFilesArePrivate) {
#if defined(_WIN32)
  GTEST_SKIP() << "on Windows the user's own temporary folder keeps the file private";
#endif
  const char* old = std::getenv("TMPDIR");
  // A copy, because the pointer from getenv() may no longer be valid once setenv() has changed the
  // variable.
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", dir.path().c_str(), 1);
  const std::string path = suite::write_state_file(sample_state());
  // A variable that was not set before is removed again and not set to an empty text, which would
  // be a different environment for later tests.
  if (old != nullptr) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  // Searching backwards from position 0 can match only at the start, so this asks whether the path
  // begins with the folder.
  EXPECT_EQ(path.rfind(dir.path(), 0), 0U);
  ASSERT_NE(path, "");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Read and write for the owner and nothing for others, since the state carries folder and device
  // names.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  SharedState s;
  // Parsing checks only the text and does not look at real descriptors, so the sample's made-up 7
  // and 9 do no harm here.
  EXPECT_EQ(parse(testing_support::read_file(path), s), "");
  unlink(path.c_str());
}

// Interrupts the first mkstemp once it has put a name of its own in the path, and every
// other write, which moves at most 100 bytes.
class Interrupting : public sys::PassThroughFileSystem {
 public:
  using PassThroughFileSystem::PassThroughFileSystem;
  int mkstemp(std::string& path) override {
    if (++mkstemps == 1) {
      // mkstemp needs a name that ends in six X's. After this the path no longer does, so a caller
      // that just tries again with the same string would fail. It has to restore the pattern
      // first.
      path.replace(path.size() - 6, 6, "a1b2c3");
      errno = EINTR;
      return -1;
    }
    return inner().mkstemp(path);
  }
  ssize_t write(int fd, const void* buf, std::size_t count) override {
    // The first, third and fifth calls fail without moving a byte, and the calls between them go
    // through.
    if (++writes % 2 == 1) {
      errno = EINTR;
      return -1;
    }
    // A short write is a success that did only part of the work, so the caller has to go on from
    // the returned count.
    return inner().write(fd, buf, std::min<std::size_t>(count, 100));
  }
  int mkstemps = 0;
  int writes = 0;
};

TEST_F(Receive, AnInterruptedWriteOfTheFileGoesOnToItsEnd) {
#if defined(_WIN32)
  GTEST_SKIP() << "on Windows the file is named in the user's temporary folder, not by mkstemp";
#endif
  Interrupting fs(sys::real_file_system());
  std::string path;
  {
    // Installed for this block alone, so the file is read back below through the real file system.
    sys::ScopedFileSystem installed(fs);
    path = suite::write_state_file(sample_state());
  }
  ASSERT_NE(path, "");
  // One interrupted call and one that worked.
  EXPECT_EQ(fs.mkstemps, 2);
  // Two calls could move at most 100 bytes, as the first of them fails. More than two show that
  // the writer went on after a short write.
  EXPECT_GT(fs.writes, 2);
  SharedState s;
  // The reader insists on the END line, so an accepted file was written to its end.
  EXPECT_EQ(parse(testing_support::read_file(path), s), "");
  unlink(path.c_str());
}

}  // namespace
