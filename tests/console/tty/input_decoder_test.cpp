// The terminal input decoder: the bytes terminals send, as PC keys and mouse events.

#include "console/tty/input_decoder.h"
#include "console/tty/terminfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using console::InputEvent;
using console::tty::EntryKey;
using console::tty::InputDecoder;
using Clock = InputDecoder::Clock;
using namespace std::chrono_literals;

const Clock::time_point kStart{};

// An event as text: "59" style pairs read badly, so keys show as (ascii,scan).
std::string show(const InputEvent& e) {
  const std::string at = " " + std::to_string(e.row) + "," + std::to_string(e.col);
  switch (e.kind) {
    case InputEvent::Kind::Key:
      return std::string(e.pasted ? "pasted " : "") + "(" + std::to_string(e.ascii) + "," +
             std::to_string(e.scan) + ")";
    case InputEvent::Kind::MouseDown: return "down " + std::to_string(e.button) + at;
    case InputEvent::Kind::MouseMove: return "move" + at;
    case InputEvent::Kind::PasteEnd: return "paste end";
    default: return "other";
  }
}

std::string drain(InputDecoder& d, Clock::time_point now) {
  std::string out;
  while (auto e = d.next(now)) out += (out.empty() ? "" : " ") + show(*e);
  return out;
}

// Everything the bytes give once the terminal has gone quiet.
std::string decode(std::string_view bytes, std::vector<EntryKey> entry = {}, int erase = 127) {
  InputDecoder d(std::move(entry), erase);
  d.feed(bytes, kStart);
  return drain(d, kStart + 1s);
}

std::string key(int ascii, int scan) {
  return "(" + std::to_string(ascii) + "," + std::to_string(scan) + ")";
}

struct Case {
  const char* bytes;
  std::string events;
};

void expect_all(const std::vector<Case>& cases, std::vector<EntryKey> entry = {}, int erase = 127) {
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes, entry, erase), c.events)
        << "bytes: " << testing::PrintToString(std::string(c.bytes));
  }
}

// The sequences of each terminal type, as their terminal entries give them
// (infocmp -1 xterm-256color tmux-256color screen linux rxvt vt220).
TEST(InputDecoder, XtermKeysWithEveryModifierForm) {
  expect_all({
      {"\x1bOP", key(0, 59)},      {"\x1bOQ", key(0, 60)},      {"\x1b[20~", key(0, 67)},
      {"\x1b[21~", key(0, 68)},    {"\x1b[24~", key(0, 134)},   {"\x1b[1;2P", key(0, 84)},
      {"\x1b[21;3~", key(0, 113)}, {"\x1b[18;3~", key(0, 110)}, {"\x1b[1;5F", key(0, 117)},
      {"\x1b[1;5H", key(0, 119)},  {"\x1bOH", key(0, 71)},      {"\x1bOF", key(0, 79)},
      {"\x1bOA", key(0, 72)},      {"\x1bOB", key(0, 80)},      {"\x1bOC", key(0, 77)},
      {"\x1bOD", key(0, 75)},      {"\x1b[A", key(0, 72)},      {"\x1b[5~", key(0, 73)},
      {"\x1b[6~", key(0, 81)},     {"\x1b[2~", key(0, 82)},     {"\x1b[3~", key(0, 83)},
      {"\x1b[3;5~", key(0, 147)},  {"\x1b[Z", key(0, 15)},      {"\x1b[1;3A", key(0, 152)},
      {"\x1b[1;2A", key(0, 72)},   {"\x1b[1;5D", key(0, 115)},  {"\x1b[6;5~", key(0, 118)},
      {"\x1b[15;2~", key(0, 88)},
  });
}

TEST(InputDecoder, TmuxScreenAndVt220EditingKeys) {
  expect_all({
      {"\x1b[1~", key(0, 71)},
      {"\x1b[4~", key(0, 79)},
      {"\x1b[7~", key(0, 71)},
      {"\x1b[8~", key(0, 79)},
      {"\x1b[28~", key(0, 88)},
      {"\x1b[34~", key(0, 93)},
      {"\x1b[1;5C", key(0, 116)},
  });
}

// The entry's key strings, as a terminfo lookup would give them.
std::vector<EntryKey> entry_of(const std::map<std::string, std::string, std::less<>>& caps) {
  return console::tty::keys_from_entry([&](std::string_view cap) -> std::optional<std::string> {
    auto it = caps.find(cap);
    if (it == caps.end()) return std::nullopt;
    return it->second;
  });
}

TEST(InputDecoder, LinuxConsoleFunctionKeys) {
  expect_all({{"\x1b[[A", key(0, 59)},
              {"\x1b[[E", key(0, 63)},
              {"\x1b[25~", key(0, 86)},
              {"\x1b[G", key('5', 6)},
              {"\x1a", key(26, 44)}});
}

// Key strings no built-in form knows: the Linux console's ESC Tab (else Alt-Tab) and
// the Sun console's CSI n z keys. Plain and control characters of an entry (kbs,
// kdch1=^?) never become keys of their own.
TEST(InputDecoder, TheEntrysOwnKeyStrings) {
  const auto linux_entry = entry_of({{"kcbt", "\x1b\t"}, {"kf1", "\x1b[[A"}, {"kbs", "\x7f"}});
  EXPECT_EQ(linux_entry.size(), 2u);
  expect_all({{"\x1b\t", key(0, 15)}, {"\x1b\x1b\t", key(0, 165)}}, linux_entry);
  EXPECT_EQ(decode("\x1b\t"), key(0, 165));

  const auto sun_entry = entry_of({{"kf1", "\x1b[224z"},
                                   {"kf10", "\x1b[233z"},
                                   {"kend", "\x1b[220z"},
                                   {"kb2", "\x1b[218z"},
                                   {"kdch1", "\x7f"},
                                   {"kbs", "\x08"}});
  EXPECT_EQ(sun_entry.size(), 4u);
  expect_all({{"\x1b[224z", key(0, 59)},
              {"\x1b[233z", key(0, 68)},
              {"\x1b[220z", key(0, 79)},
              {"\x1b[218z", key('5', 6)},
              {"\x1b[219z", ""},
              {"\x7f", key(8, 14)}},
             sun_entry);
  // The extended names of an xterm-like entry are asked too: Ctrl-End, Alt-Up.
  std::string named;
  for (const EntryKey& k : entry_of({{"kEND5", "\x1b[1;5F"}, {"kUP3", "\x1b[1;3A"}})) {
    named += std::string(k.key) + (k.mods.ctrl ? "+ctrl" : "") + (k.mods.alt ? "+alt" : "") +
             (k.mods.shift ? "+shift" : "") + " ";
  }
  EXPECT_EQ(named, "End+ctrl Up+alt ");
}

TEST(InputDecoder, RxvtShiftAndCtrlSuffixes) {
  expect_all({
      {"\x1b[11~", key(0, 59)},
      {"\x1b[8^", key(0, 117)},
      {"\x1b[7^", key(0, 119)},
      {"\x1b[7$", key(0, 71)},
      {"\x1b[21^", key(0, 103)},
      {"\x1b[23$", key(0, 135)},
      {"\x1b[2@", key(0, 146)},
      {"\x1b[d", key(0, 75)},
      {"\x1bOd", key(0, 115)},
      {"\x1bOc", key(0, 116)},
      {"\x1b\x1b[A", key(0, 152)},
  });
}

TEST(InputDecoder, CharactersControlKeysAndAlt) {
  expect_all({
      {"a", key('a', 30)},
      {"Z", key('Z', 44)},
      {"\x03", key(3, 46)},
      {"\x13", key(19, 31)},
      {"\r", key(13, 28)},
      {"\n", key(10, 28)},
      {"\t", key(9, 15)},
      {" ", key(32, 57)},
      {"\x1bm", key(0, 50)},
      {"\x1b"
       "a",
       key(0, 30)},
      {"\x1bT", key(0, 20)},
      {"\xc3\xa9", key(130, 0)},
      {"\xe2\x94\x80", key(196, 0)},
      {"\xe2\x82\xac", ""},
      {"\x1b\xe2\x82\xac", ""},
      {"\x1b[99;5u", key(3, 46)},
      {"\x1b[13;5u", key(10, 28)},
      {"\x1b[27;5;13~", key(10, 28)},
  });
  EXPECT_EQ(decode(std::string_view("\0", 1)), key(0, 3));
}

TEST(InputDecoder, BackspaceIsCtrlHAndTheEraseByte) {
  struct Erase {
    int erase;
    const char* bytes;
    std::string events;
  };
  const Erase cases[] = {
      {127, "\x08", key(8, 14)},
      {127, "\x7f", key(8, 14)},
      {8, "\x08", key(8, 14)},
      {8, "\x7f", key(127, 14)},
      {127, "\x1b[127;5u", key(127, 14)},
      {127, "\x1b[127u", key(8, 14)},
      {127, "\x1b\x7f", key(0, 14)},
  };
  for (const Erase& c : cases) {
    EXPECT_EQ(decode(c.bytes, {}, c.erase), c.events)
        << testing::PrintToString(std::string(c.bytes)) << " erase " << c.erase;
  }
}

TEST(InputDecoder, KeypadInBothModesTypesAsWithNumLock) {
  // Application mode (SS3), then what numeric mode sends: the same pairs.
  expect_all({
      {"\x1bOq", key('1', 2)},
      {"\x1bOp", key('0', 11)},
      {"\x1bOy", key('9', 10)},
      {"\x1bOu", key('5', 6)},
      {"\x1bOM", key(13, 28)},
      {"\x1bOk", key('+', 13)},
      {"\x1bOm", key('-', 12)},
      {"\x1bOj", key('*', 9)},
      {"\x1bOo", key('/', 53)},
      {"\x1bOn", key('.', 52)},
      {"\x1bOE", key('5', 6)},
      {"1", key('1', 2)},
      {"+", key('+', 13)},
      {"*", key('*', 9)},
      {"/", key('/', 53)},
      {".", key('.', 52)},
      {"-", key('-', 12)},
  });
}

// LF is Enter where the keypad's Enter sends it, Ctrl-Enter elsewhere; CR stays Enter.
TEST(InputDecoder, LineFeedIsEnterWhereTheKeypadEnterSendsIt) {
  struct Lf {
    bool lf_is_enter;
    const char* bytes;
    std::string events;
  };
  const Lf cases[] = {
      {true, "\n", key(13, 28)},  {true, "\x1b\n", key(0, 28)}, {true, "\r", key(13, 28)},
      {false, "\n", key(10, 28)}, {false, "\r", key(13, 28)},
  };
  for (const Lf& c : cases) {
    InputDecoder d({}, 127, c.lf_is_enter);
    d.feed(c.bytes, kStart);
    EXPECT_EQ(drain(d, kStart + 1s), c.events)
        << testing::PrintToString(std::string(c.bytes)) << " lf_is_enter " << c.lf_is_enter;
  }
}

// Which terminals' keypad Enter sends LF: the entry's kent, or, where the entry has none,
// the VT220 family by name.
TEST(KeypadEnter, SendsLfByTheEntryOrTheVt220Family) {
  struct Entry {
    const char* term;
    const char* kent;
    bool lf;
  };
  const Entry cases[] = {
      {"vt220", "", true},        {"vt220-8", "", true},      {"vt320", "", true},
      {"vt420", "", true},        {"vt520", "", true},        {"vt200", "", true},
      {"vt100", "\x1bOM", false}, {"vt102", "\x1bOM", false}, {"vt52", "", false},
      {"xterm", "\x1bOM", false}, {"vt6", "", false},         {"vt2", "", false},
      {"linux", "", false},       {"mine", "\n", true},       {"vt220", "\x1bOM", false},
  };
  for (const Entry& c : cases) {
    EXPECT_EQ(console::tty::keypad_enter_sends_lf(c.term, c.kent), c.lf) << c.term;
  }
}

TEST(InputDecoder, MouseReportsInEveryEncoding) {
  expect_all({
      // SGR: press, release, motion with and without a button.
      {"\x1b[<0;10;5M", "down 0 5,10"},
      {"\x1b[<1;10;5M", "down 1 5,10"},
      {"\x1b[<2;1;1M", "down 2 1,1"},
      {"\x1b[<16;3;4M", "down 0 4,3"},
      {"\x1b[<0;10;5m", ""},
      {"\x1b[<32;20;3M", "move 3,20"},
      {"\x1b[<35;20;3M", "move 3,20"},
      {"\x1b[<0;200;90M", "down 0 25,80"},
      // Wheel up/down, sideways, and buttons 8 and up are no clicks.
      {"\x1b[<64;1;1M", ""},
      {"\x1b[<65;1;1M", ""},
      {"\x1b[<66;1;1M", ""},
      {"\x1b[<67;1;1M", ""},
      {"\x1b[<128;1;1M", ""},
      {"\x1b[<129;1;1M", ""},
      {"\x1b[<96;1;1M", ""},
      // X10/normal: each value a byte plus 32; its UTF-8 form past column 95.
      {"\x1b[M *%", "down 0 5,10"},
      {"\x1b[M\"!!", "down 2 1,1"},
      {"\x1b[M#!!", ""},
      {"\x1b[MC$%", "move 5,4"},
      {"\x1b[M`!!", ""},
      {"\x1b[Mb!!", ""},
      {"\x1b[M\xc2\xa0!!", ""},
      {"\x1b[M \xc2\x84%", "down 0 5,80"},
      // rxvt's decimal form.
      {"\x1b[32;10;5M", "down 0 5,10"},
  });
}

TEST(InputDecoder, UnknownAndBrokenSequencesTypeNothing) {
  const char* garbage[] = {
      "\x1b[99~",
      "\x1b[?1;2c",
      "\x1b[>0;276;0c",
      "\x1b[1;2;3;4A",
      "\x1b[I",
      "\x1b]11;rgb:0000/0000/0000\x07",
      "\x1bP1$r0m\x1b\\",
      "\x1b_Gi=1;OK\x1b\\",
      "\x1b[[Z",
      "\x1bO5z",
      "\x1b[<1;2M",
      "\x1b[<1;2;3;4M",
      "\xff",
      "\xc3",
      "\x80\x80",
      "\xed\xa0\x80",
      "\xf0\x80\x80\x80",
      "\x1b[1!2A",
      "\x1b[2**1;2$",
  };
  for (const char* g : garbage) {
    EXPECT_EQ(decode(std::string("a") + g + "b"), key('a', 30) + " " + key('b', 48))
        << testing::PrintToString(std::string(g));
  }
  // A sequence cut short by a new one: only the new one counts.
  EXPECT_EQ(decode("\x1b[1;\x1b[A"), key(0, 72));
  EXPECT_EQ(decode("\x1b[M \x1b[B"), key(0, 80));
}

// Every parameter count is bounded: the reports that crashed the terminal library's own
// mouse decoder are dropped whole, and the next key is read as usual.
TEST(InputDecoder, OverlongSgrReportsAreDroppedWhole) {
  std::ifstream file(FUZZ_FINDINGS_DIR "/terminal_input-sgr-mouse-report-with-60-parameters",
                     std::ios::binary);
  ASSERT_TRUE(file) << "the fuzz finding's reproducer";
  const std::string finding{std::istreambuf_iterator<char>(file), {}};
  std::string thirty_three = "\x1b[<";
  for (int i = 0; i < 32; ++i) thirty_three += "1;";
  thirty_three += "1M";
  for (const std::string& report : {finding, thirty_three}) {
    EXPECT_EQ(decode(report + "x"), key('x', 45));
    // Fed in small pieces, nothing is held beyond a sequence's worth.
    InputDecoder d({}, 127);
    for (std::size_t i = 0; i < report.size(); i += 7) {
      d.feed(std::string_view(report).substr(i, 7), kStart);
      EXPECT_LE(d.held_bytes(), 64u);
    }
    d.feed("x", kStart);
    EXPECT_EQ(drain(d, kStart + 1s), key('x', 45));
  }
  // An endless parameter string is skipped to its end without holding it.
  InputDecoder d({}, 127);
  d.feed("\x1b[", kStart);
  for (int i = 0; i < 1000; ++i) d.feed("1111111111", kStart);
  EXPECT_LE(d.held_bytes(), 64u);
  d.feed("~q", kStart);
  EXPECT_EQ(drain(d, kStart + 1s), key('q', 16));
}

// A read may end anywhere: every stream cut at every place gives the same events.
TEST(InputDecoder, SplitReadsGiveTheSameEvents) {
  const std::string stream =
      "a\x1b[1;5F\x1bOq\xc3\xa9\x1b[<0;10;5M\x1b[M "
      "*%\x1b[21;3~\x1bm\x1b[[A\x1b[8^\x1b[200~xy\x1b[201~"
      "\x1b]11;rgb:0/0/0\x07\x1b\x1b[A\x7f\x1bOM";
  const std::string whole = decode(stream);
  ASSERT_EQ(whole, key('a', 30) + " " + key(0, 117) + " " + key('1', 2) + " " + key(130, 0) +
                       " down 0 5,10 down 0 5,10 " + key(0, 113) + " " + key(0, 50) + " " +
                       key(0, 59) + " " + key(0, 117) + " pasted " + key('x', 45) + " pasted " +
                       key('y', 21) + " paste end " + key(0, 152) + " " + key(8, 14) + " " +
                       key(13, 28));
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    InputDecoder d({}, 127);
    d.feed(std::string_view(stream).substr(0, cut), kStart);
    std::string got = drain(d, kStart);
    d.feed(std::string_view(stream).substr(cut), kStart + 10ms);
    const std::string rest = drain(d, kStart + 1s);
    got += (got.empty() || rest.empty() ? "" : " ") + rest;
    EXPECT_EQ(got, whole) << "cut at " << cut;
  }
}

TEST(InputDecoder, ALoneEscWaitsForTheRestOfASequence) {
  InputDecoder d({}, 127);
  d.feed("\x1b", kStart);
  EXPECT_FALSE(d.next(kStart + 10ms));
  ASSERT_TRUE(d.deadline());
  EXPECT_EQ(*d.deadline(), kStart + InputDecoder::kSequenceWait);
  // The rest comes in time: one key.
  d.feed("[A", kStart + 20ms);
  EXPECT_EQ(drain(d, kStart + 20ms), key(0, 72));
  EXPECT_FALSE(d.deadline());

  // Nothing comes: the Esc key once the wait is over, and ESC O is Alt-O.
  struct Pending {
    const char* bytes;
    std::string settled;
  };
  const Pending pending[] = {{"\x1b", key(27, 1)},
                             {"\x1bO", key(0, 24)},
                             {"\x1b[", key(0, 26)},
                             {"\x1b\x1b", key(27, 1) + " " + key(27, 1)},
                             {"\x1b\x1bO", key(27, 1) + " " + key(0, 24)},
                             {"\x1b[1;5", ""},
                             {"\x1b[<0;1", ""},
                             {"\xe2\x94", ""},
                             {"\x1b]", key(0, 27)}};
  for (const Pending& p : pending) {
    InputDecoder w({}, 127);
    w.feed(p.bytes, kStart);
    EXPECT_EQ(drain(w, kStart + 24ms), "") << testing::PrintToString(std::string(p.bytes));
    EXPECT_EQ(drain(w, kStart + 25ms), p.settled) << testing::PrintToString(std::string(p.bytes));
    EXPECT_FALSE(w.deadline());
  }
}

TEST(InputDecoder, PastedKeysAreMarkedAndBounded) {
  std::string text(InputDecoder::kMaxPastedKeys + 100, 'x');
  InputDecoder d({}, 127);
  d.feed("\x1b[200~" + text + "\r\x1b[201~q", kStart);
  int pasted = 0;
  std::string after;
  while (auto e = d.next(kStart)) {
    if (e->pasted) {
      ++pasted;
    } else {
      after += (after.empty() ? "" : " ") + show(*e);
    }
  }
  EXPECT_EQ(pasted, InputDecoder::kMaxPastedKeys);
  EXPECT_EQ(after, "paste end " + key('q', 16));

  // A paste whose end never comes ends once the terminal stays quiet.
  InputDecoder open({}, 127);
  open.feed("\x1b[200~ab", kStart);
  EXPECT_EQ(drain(open, kStart), "pasted " + key('a', 30) + " pasted " + key('b', 48));
  EXPECT_EQ(*open.deadline(), kStart + InputDecoder::kPasteWait);
  EXPECT_EQ(drain(open, kStart + InputDecoder::kPasteWait), "paste end");
  open.feed("c", kStart + 2s);
  EXPECT_EQ(drain(open, kStart + 2s), key('c', 46));
  // An end marker outside a paste is nothing.
  EXPECT_EQ(decode("\x1b[201~c"), key('c', 46));
}

TEST(InputDecoder, ModeAnswersAreRememberedNotTyped) {
  InputDecoder d({}, 127);
  d.feed("\x1b[?2026;2$yk", kStart);
  EXPECT_EQ(drain(d, kStart), key('k', 37));
  EXPECT_EQ(d.mode_state(2026), 2);
  EXPECT_FALSE(d.mode_state(1006));
}

}  // namespace

namespace {

TEST(InputDecoder, ReadyAnswersAreCountedNotTyped) {
  InputDecoder d({}, 127);
  d.feed("\x1b[0nk\x1b[0n\x1b[3n", kStart);
  EXPECT_EQ(drain(d, kStart), key('k', 37));
  EXPECT_EQ(d.ready_answers(), 2u) << "only CSI 0 n is ready";
}

}  // namespace
