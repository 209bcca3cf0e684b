// The terminal backend end to end: the probe program in a pty under real terminal types,
// its screen read back through a terminal emulator.

#include <gtest/gtest.h>

#include <termios.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "pty_screen.h"

namespace {

// libvterm's cursor shapes (VTERM_PROP_CURSORSHAPE).
constexpr int VTERM_BLOCK = 1;
constexpr int VTERM_UNDERLINE = 2;

e2e::PtyScreen::Options probe_options(const std::string& term) {
  e2e::PtyScreen::Options o;
  o.argv = {BACKEND_PROBE};
  o.term = term;
  o.cwd = testing::TempDir();
  return o;
}

// A probe started and showing its screen; events are counted so that the same key
// twice can be told apart.
class Probe {
 public:
  explicit Probe(const std::string& term) : Probe(probe_options(term)) {}
  explicit Probe(const e2e::PtyScreen::Options& options) : pty(options) {
    ready = pty.wait_for_text("PROBE READY");
  }
  // Sends the bytes and waits for the event line they should produce.
  testing::AssertionResult key(std::string_view bytes, int ascii, int scan) {
    return expect(bytes, "KEY " + std::to_string(ascii) + " " + std::to_string(scan));
  }
  testing::AssertionResult expect(std::string_view bytes, const std::string& shown) {
    pty.send(bytes);
    // The event's number ends the line, so once it shows the whole line is there.
    std::string number = " #" + std::to_string(++events) + ";";
    if (pty.wait_for_text(number, 5000) && pty.row_text(10).starts_with(shown + " MOUSE ")) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "wanted \"" << shown << "\" as event" << number << " screen:\n"
           << pty.dump();
  }

  e2e::PtyScreen pty;
  bool ready = false;
  int events = 0;
};

enum class Colours { kFull, kEight, kNone };
enum class Mouse { kSgr, kX10, kNone };

struct Term {
  const char* name;
  Colours colours;
  Mouse mouse;        // the report form the terminal sends
  bool shape;         // the entry can set the cursor's shape
  bool blink_bright;  // shows blink as a bright background (the Linux console)
  bool xterm_modes;   // the entry is of a terminal that knows xterm's private modes
};
void PrintTo(const Term& t, std::ostream* os) { *os << t.name; }

const Term kTerms[] = {
    {"xterm-256color", Colours::kFull, Mouse::kSgr, true, false, true},
    {"xterm", Colours::kEight, Mouse::kSgr, true, false, true},
    {"tmux-256color", Colours::kFull, Mouse::kX10, true, false, true},
    {"screen", Colours::kEight, Mouse::kX10, false, false, true},
    {"linux", Colours::kEight, Mouse::kX10, false, true, false},
    {"vt220", Colours::kNone, Mouse::kNone, false, false, false},
};

class BackendOn : public testing::TestWithParam<Term> {};

INSTANTIATE_TEST_SUITE_P(Terms, BackendOn, testing::ValuesIn(kTerms), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
});

TEST_P(BackendOn, Cp437GlyphsComeOutAsTheirCharacters) {
  Probe p(GetParam().name);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  const std::vector<std::vector<int>> rows = {
      {0xC9, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xBB},
      {0xBA, 0x01, 0x18, 0x19, 0xB0, 0xDB, 0x7F, 0x82, 0xBA},
      {0xC8, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xBC},
  };
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 9; ++c) {
      EXPECT_EQ(p.pty.cell(r + 1, c + 1).ch, rows[r][c]) << "row " << r + 1 << " col " << c + 1;
    }
  }
  EXPECT_EQ(p.pty.row_text(1).substr(0, 6), "\u2554\u2550");
}

// The characters are sent as UTF-8 whatever the locale says: no character set switching.
TEST(Backend, LineDrawingSurvivesANonUtf8Locale) {
  e2e::PtyScreen::Options o = probe_options("xterm-256color");
  o.env = {{"LC_ALL", "C"}, {"LANG", "C"}};
  e2e::PtyScreen pty(o);
  ASSERT_TRUE(pty.wait_for_text("PROBE READY")) << pty.dump();
  EXPECT_EQ(pty.cell(1, 1).ch, 0xC9) << pty.dump();
  EXPECT_EQ(pty.cell(2, 5).ch, 0xB0) << pty.dump();
}

// Row 5: the 16 foregrounds on black; row 6: bright white on the 16 backgrounds; row 7:
// bit 7 set, as a bright background and (after "b") as blink.
TEST_P(BackendOn, PcColoursBrightBackgroundsAndBlink) {
  const Term& term = GetParam();
  Probe p(term.name);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE("colour " + std::to_string(c));
    e2e::ScreenCell fg = p.pty.cell(5, 1 + c);
    e2e::ScreenCell bg = p.pty.cell(6, 1 + c);
    switch (term.colours) {
      case Colours::kFull:
        EXPECT_EQ(fg.fg, c);
        EXPECT_FALSE(fg.bold);
        EXPECT_EQ(bg.bg, c);
        EXPECT_EQ(bg.fg, 15);
        EXPECT_FALSE(bg.underline || bg.blink);
        break;
      case Colours::kEight:
        // Bright foregrounds are bold; bright backgrounds their base colour, underlined
        // (or, where blink shows as a bright background, blinking) to stand out.
        EXPECT_EQ(fg.fg, c & 7);
        EXPECT_EQ(fg.bold, c >= 8);
        EXPECT_EQ(bg.bg, c & 7);
        EXPECT_EQ(bg.fg, 7);
        EXPECT_TRUE(bg.bold);
        EXPECT_EQ(bg.underline, !term.blink_bright && c >= 8);
        EXPECT_EQ(bg.blink, term.blink_bright && c >= 8);
        break;
      case Colours::kNone:
        // Backgrounds reversed, bright ones also underlined.
        EXPECT_EQ(bg.reverse, c != 0);
        EXPECT_EQ(bg.underline, c >= 8);
        EXPECT_EQ(fg.bold, c >= 8);
        break;
    }
    EXPECT_FALSE(fg.underline || fg.blink);
    if (term.colours != Colours::kNone) {
      EXPECT_EQ(fg.bg, 0);
    }
  }
  e2e::ScreenCell b = p.pty.cell(7, 1);
  if (term.colours == Colours::kFull) {
    EXPECT_FALSE(b.blink);
    EXPECT_EQ(b.bg, 8);
  }
  ASSERT_TRUE(p.key("b", 'b', 48));
  b = p.pty.cell(7, 1);
  EXPECT_TRUE(b.blink);
  EXPECT_FALSE(b.underline);
  if (term.colours != Colours::kNone) {
    EXPECT_EQ(b.bg, 0);
    EXPECT_EQ(b.fg, term.colours == Colours::kFull ? 14 : 6);
  }
}

TEST_P(BackendOn, KeysTheTerminalsSendArriveAsPcPairs) {
  Probe p(GetParam().name);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  struct Case {
    std::string_view bytes;
    int ascii;
    int scan;
  };
  const Case cases[] = {
      {e2e::keys::kF1, 0, 59},
      {"\x1b[11~", 0, 59},
      {"\x1bOQ", 0, 60},
      {"\x1b[15~", 0, 63},
      {e2e::keys::kF10, 0, 68},
      {"\x1b[1;2P", 0, 84},
      {"\x1b[1;5P", 0, 94},
      {"\x1b[1;3P", 0, 104},
      {e2e::keys::kAltF7, 0, 110},
      {e2e::keys::kAltF10, 0, 113},
      {e2e::keys::kCtrlEnd, 0, 117},
      {"\x1b[1;5H", 0, 119},
      {e2e::keys::kShiftTab, 0, 15},
      {e2e::keys::kHome, 0, 71},
      {"\x1b[H", 0, 71},
      {e2e::keys::kHomeTmux, 0, 71},
      {e2e::keys::kEnd, 0, 79},
      {"\x1b[F", 0, 79},
      {e2e::keys::kEndTmux, 0, 79},
      {e2e::keys::kUp, 0, 72},
      {"\x1b[A", 0, 72},
      {e2e::keys::kDown, 0, 80},
      {"\x1b[B", 0, 80},
      {e2e::keys::kRight, 0, 77},
      {"\x1b[C", 0, 77},
      {e2e::keys::kLeft, 0, 75},
      {"\x1b[D", 0, 75},
      {"\x1b[1;5D", 0, 115},
      {e2e::keys::kPgUp, 0, 73},
      {e2e::keys::kPgDn, 0, 81},
      {"\x1b[6;5~", 0, 118},
      {e2e::keys::kIns, 0, 82},
      {e2e::keys::kDel, 0, 83},
      {e2e::keys::kAltM, 0, 50},
      {"\x1bt", 0, 20},
      {"\x1b"
       "a",
       0, 30},
      {"\x1bl", 0, 38},
      {"\x13", 19, 31},
      {"\x03", 3, 46},
      {"\x0f", 15, 24},
      {"\x19", 25, 21},
      {"\x11", 17, 16},
      {"\x16", 22, 47},
      {"\x18", 24, 45},
      {"\x04", 4, 32},
      {"\x05", 5, 18},
      {"\x12", 18, 19},
      {e2e::keys::kEnter, 13, 28},
      {"\t", 9, 15},
      {"\x7f", 8, 14},
      {"\x08", 8, 14},
      {"A", 'A', 30},
      {" ", 32, 57},
      {"\xc3\xa9", 0x82, 0},
  };
  for (const Case& c : cases) EXPECT_TRUE(p.key(c.bytes, c.ascii, c.scan)) << c.bytes.substr(1);
}

// A terminal that sends ^H for Backspace, with the tty's erase character set to match:
// ^H is Backspace there, and DEL, which such terminals send for Ctrl-Backspace, is that.
TEST(Backend, BackspaceSendingCtrlHIsBackspaceWhereTheTtyErasesWithIt) {
  e2e::PtyScreen::Options o = probe_options("xterm-256color");
  o.argv = {"/bin/sh", "-c", "stty erase '^H' && exec \"$0\"", BACKEND_PROBE};
  Probe p(o);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  EXPECT_TRUE(p.key("\x08", 8, 14));
  EXPECT_TRUE(p.key("\x7f", 127, 14));
}

// LF is Enter where the keypad's Enter sends it (the VT220's numeric keypad), else
// Ctrl-Enter.
TEST(Backend, LineFeedIsEnterWhereTheKeypadEnterSendsIt) {
  for (const auto& [term, ascii] : {std::pair{"vt220", 13}, std::pair{"xterm-256color", 10}}) {
    Probe p(term);
    ASSERT_TRUE(p.ready) << p.pty.dump();
    EXPECT_TRUE(p.key("\n", ascii, 28)) << term;
    EXPECT_TRUE(p.key("\r", 13, 28)) << term;
  }
}

TEST_P(BackendOn, LoneEscArrivesPromptlyAndEscBeforeAKeyIsAlt) {
  Probe p(GetParam().name);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  // The library's default escape delay is a full second: this catches it.
  p.pty.send(e2e::keys::kEsc);
  EXPECT_TRUE(p.pty.wait_for_text(" #1;", 700)) << p.pty.dump();
  EXPECT_TRUE(p.pty.row_text(10).starts_with("KEY 27 1 ")) << p.pty.dump();
  ++p.events;
  p.pty.pump(60);  // past the escape delay: the next key is a key of its own
  EXPECT_TRUE(p.key("m", 'm', 50));
  EXPECT_TRUE(p.key("\x1bm", 0, 50));
}

// The pointer's cell on the probe's event line ("... MOUSE row col #n;").
std::pair<int, int> pointer_cell(const e2e::PtyScreen& pty) {
  std::string line = pty.row_text(10);
  int row = 0;
  int col = 0;
  auto at = line.find("MOUSE ");
  if (at != std::string::npos) std::sscanf(line.c_str() + at, "MOUSE %d %d", &row, &col);
  return {row, col};
}

// The pointer is absolute: each press comes with the cell it was made on, and after
// motion the mouse is the cell the terminal last reported.
TEST_P(BackendOn, MousePressesCountPerButtonAtTheCellsThePointerReports) {
  const Term& term = GetParam();
  if (term.mouse == Mouse::kNone) GTEST_SKIP() << "no mouse on " << term.name;
  Probe p(term.name);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  const bool sgr = term.mouse == Mouse::kSgr;
  auto press = [&](int button, int row, int col) {
    return sgr ? e2e::sgr_press(button, row, col) : e2e::x10_press(button, row, col);
  };
  // X10 reports have no button in a release.
  auto click = [&](int button, int row, int col) {
    return press(button, row, col) +
           (sgr ? e2e::sgr_release(button, row, col) : e2e::x10_press(3, row, col));
  };
  auto motion = [&](int row, int col) {
    return sgr ? e2e::sgr_motion(row, col) : e2e::x10_motion(row, col);
  };
  EXPECT_TRUE(p.expect(click(0, 5, 10), "CLICK 1 0 0"));
  EXPECT_EQ(pointer_cell(p.pty), std::make_pair(5, 10));
  EXPECT_TRUE(p.expect(click(2, 9, 33), "CLICK 0 0 1"));
  EXPECT_EQ(pointer_cell(p.pty), std::make_pair(9, 33));
  EXPECT_TRUE(p.expect(motion(3, 70) + click(1, 25, 80), "CLICK 0 1 0"));
  EXPECT_EQ(pointer_cell(p.pty), std::make_pair(25, 80));
  p.pty.send(motion(7, 15));
  p.pty.send(motion(8, 13));
  ASSERT_TRUE(p.key("x", 'x', 45));
  EXPECT_EQ(pointer_cell(p.pty), std::make_pair(8, 13));
  // The wheel, a sideways swipe and thumb buttons press nothing: the next event is the key.
  for (int button : {64, 65, 66, 67, 128, 129}) {
    SCOPED_TRACE("button code " + std::to_string(button));
    p.pty.send(click(button, 8, 13));
    EXPECT_TRUE(p.key("y", 'y', 21));
  }
}

// After each event the probe puts the cursor at row 12, column 1 + n % 70; "h" hides it,
// "v" and "i" show it in the line editor's overwrite (block) and insert (low lines) shapes.
TEST_P(BackendOn, TheCursorIsWhereAndAsTheProgramPutsIt) {
  const Term& term = GetParam();
  Probe p(term.name);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  struct Step {
    const char* key;
    int scan;
    bool visible;
    int shape;  // where the entry can set it
  };
  const Step steps[] = {{"v", 47, true, VTERM_BLOCK}, {"i", 23, true, VTERM_UNDERLINE},
                        {"h", 35, false, 0},          {"v", 47, true, VTERM_BLOCK},
                        {"h", 35, false, 0},          {"i", 23, true, VTERM_UNDERLINE}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("after ") + step.key + " as event " + std::to_string(p.events + 1));
    ASSERT_TRUE(p.key(step.key, step.key[0], step.scan));
    ASSERT_TRUE(p.pty.wait_until([&] { return p.pty.cursor().visible == step.visible; }, 2000));
    if (!step.visible) continue;
    EXPECT_EQ(p.pty.cursor().row, 12);
    EXPECT_EQ(p.pty.cursor().col, 1 + p.events % 70);
    if (term.shape) {
      EXPECT_EQ(p.pty.cursor().shape, step.shape);
    }
  }
}

TEST(Backend, SmallWindowShowsTheNoticeAndResizeRedrawsAtOnce) {
  e2e::PtyScreen::Options o = probe_options("xterm-256color");
  o.rows = 24;
  e2e::PtyScreen pty(o);
  ASSERT_TRUE(pty.wait_for_text("please enlarge the window to 80x25")) << pty.dump();
  pty.resize(25, 80);
  ASSERT_TRUE(pty.wait_for_text("PROBE READY")) << pty.dump();
  EXPECT_EQ(pty.dump().find("please enlarge"), std::string::npos);
  pty.resize(20, 60);
  ASSERT_TRUE(pty.wait_for_text("please enlarge the window to 80x25")) << pty.dump();
  pty.resize(30, 100);
  ASSERT_TRUE(pty.wait_for_text("PROBE READY")) << pty.dump();
  EXPECT_EQ(pty.cell(1, 1).ch, 0xC9);
  EXPECT_EQ(pty.cell(6, 5).bg, 4);
  EXPECT_EQ(pty.dump().find("please enlarge"), std::string::npos) << pty.dump();
}

int count(const std::string& text, std::string_view what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Backend, FramesAreSynchronisedWhereTheTerminalOffersIt) {
  for (bool offers : {false, true}) {
    SCOPED_TRACE(offers ? "offers mode 2026" : "does not offer it");
    e2e::PtyScreen::Options o = probe_options("xterm-256color");
    o.offers_sync = offers;
    Probe p(o);
    ASSERT_TRUE(p.ready) << p.pty.dump();
    // The terminal's answer is taken, not shown as keys: the first event is the key.
    ASSERT_TRUE(p.key("x", 'x', 45));
    const std::string& out = p.pty.output();
    // A frame's end is written after the frame, so the screen can show the event
    // before the end has been read: every frame begun is ended soon after.
    constexpr std::string_view kBegin = "\x1b[?2026h";
    constexpr std::string_view kEnd = "\x1b[?2026l";
    EXPECT_TRUE(p.pty.wait_until([&] { return count(out, kBegin) == count(out, kEnd); }, 2000))
        << count(out, kBegin) << " frames begun, " << count(out, kEnd) << " ended";
    const int begins = count(out, kBegin);
    if (offers) {
      EXPECT_GE(begins, 1);
      const auto last = out.rfind(kBegin);
      const auto shown = out.find("#1;", last);
      EXPECT_TRUE(shown != std::string::npos && out.find(kEnd, shown) != std::string::npos)
          << "the last frame is not inside";
    } else {
      EXPECT_EQ(begins, 0);
    }
  }
}

// A terminal type that is unset, unknown, or cannot place the cursor is refused, saying
// why, before anything is changed.
TEST(Backend, ATerminalThatCannotShowTheScreenIsRefusedAndChangesNothing) {
  struct Case {
    std::string term;  // empty: TERM unset
    std::string_view says;
  };
  const Case cases[] = {{"no-such-terminal", "unknown terminal type"},
                        {"dumb", "cannot place the cursor"},
                        {"", "TERM is not set"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("TERM=" + c.term);
    e2e::PtyScreen::Options o = probe_options(c.term.empty() ? "xterm" : c.term);
    o.env = {{"LSAN_OPTIONS", "suppressions=" LSAN_SUPPRESSIONS}};
    if (c.term.empty()) o.env.emplace_back("TERM", "");
    e2e::PtyScreen pty(o);
    EXPECT_EQ(pty.wait_for_exit(), 2);
    EXPECT_NE(pty.output().find(c.says), std::string::npos) << pty.output();
    termios after = pty.modes();
    EXPECT_EQ(after.c_lflag, pty.initial_modes().c_lflag);
    EXPECT_EQ(after.c_iflag, pty.initial_modes().c_iflag);
    EXPECT_EQ(pty.output().find("\x1b"), std::string::npos) << "escape sequences were sent";
  }
  // The program itself ends with status 1 and says so.
  const char* kestrel = std::getenv("KESTREL_BINARY");
  ASSERT_NE(kestrel, nullptr) << "KESTREL_BINARY is not set";
  e2e::PtyScreen::Options o = probe_options("dumb");
  o.argv = {kestrel};
  e2e::PtyScreen pty(o);
  EXPECT_EQ(pty.wait_for_exit(), 1);
  EXPECT_NE(pty.output().find("cannot place the cursor"), std::string::npos) << pty.output();
}

struct Ending {
  const char* name;
  int signo;              // 0: keys instead
  std::string_view keys;  // Alt-X ends the probe, F12 makes it fail fatally
  int status;
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class BackendEnds : public testing::TestWithParam<Ending> {};

// A hang-up, terminate and interrupt end the run in order (status 3); every other signal
// that ends a program ends it as the signal does, with the terminal put back first.
INSTANTIATE_TEST_SUITE_P(Endings, BackendEnds,
                         testing::Values(Ending{"hangup", SIGHUP, "", 3},
                                         Ending{"terminate", SIGTERM, "", 3},
                                         Ending{"interrupt", SIGINT, "", 3},
                                         Ending{"exit", 0, "\x1bx", 0},
                                         Ending{"fatal", 0, "\x1b[24~", 128 + SIGABRT},
                                         Ending{"quit", SIGQUIT, "", 128 + SIGQUIT},
                                         Ending{"usr1", SIGUSR1, "", 128 + SIGUSR1},
                                         Ending{"usr2", SIGUSR2, "", 128 + SIGUSR2},
                                         Ending{"alarm", SIGALRM, "", 128 + SIGALRM},
                                         Ending{"vtalarm", SIGVTALRM, "", 128 + SIGVTALRM},
                                         Ending{"profile", SIGPROF, "", 128 + SIGPROF},
                                         Ending{"cpu_limit", SIGXCPU, "", 128 + SIGXCPU},
                                         Ending{"segv", SIGSEGV, "", 128 + SIGSEGV}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last cursor shape sent is DECSCUSR 0, the one the user configured.
testing::AssertionResult users_shape_last(const std::string& out) {
  const auto users_shape = out.rfind("\x1b[0 q");
  if (users_shape == std::string::npos) return testing::AssertionFailure() << "no DECSCUSR 0";
  for (int shape = 1; shape <= 6; ++shape) {
    const auto set = out.rfind("\x1b[" + std::to_string(shape) + " q");
    if (set != std::string::npos && set > users_shape) {
      return testing::AssertionFailure() << "shape " << shape << " sent after DECSCUSR 0";
    }
  }
  return testing::AssertionSuccess();
}

// The scroll region is the whole screen again after the last one set and the last
// entering of the alternate screen: the way out gives it back even after a frame cut
// short.
testing::AssertionResult region_given_back(const std::string& out) {
  static const std::regex kRegionSet("\x1b\\[[0-9]+;[0-9]+r");
  std::size_t last_set = out.rfind("\x1b[?1049h");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), kRegionSet);
       it != std::sregex_iterator(); ++it) {
    last_set = std::max(last_set, static_cast<std::size_t>(it->position()));
  }
  const std::size_t reset = out.rfind("\x1b[r");
  if (reset != std::string::npos && last_set != std::string::npos && reset > last_set) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the scroll region is not given back at the end";
}

void expect_put_back(const e2e::PtyScreen& pty) {
  termios after = pty.modes();
  const termios& before = pty.initial_modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  const std::string& out = pty.output();
  const auto on = out.rfind("\x1b[?1003h");
  const auto off = out.rfind("\x1b[?1003l");
  ASSERT_NE(on, std::string::npos);
  EXPECT_TRUE(off != std::string::npos && off > on) << "motion reporting left on";
  EXPECT_GT(out.rfind("\x1b[?2004l"), out.rfind("\x1b[?2004h")) << "bracketed paste left on";
  EXPECT_GT(out.rfind("\x1b[?1036l"), out.rfind("\x1b[?1036h")) << "Alt as ESC left on";
  EXPECT_TRUE(users_shape_last(out));
  EXPECT_TRUE(region_given_back(out));
  EXPECT_TRUE(pty.cursor().visible);
  // The terminal's own cursor shape is back, and its own screen.
  EXPECT_EQ(pty.cursor().shape, VTERM_BLOCK);
  EXPECT_EQ(pty.dump().find("PROBE READY"), std::string::npos) << pty.dump();
}

TEST_P(BackendEnds, TerminalModesArePutBack) {
  const Ending& ending = GetParam();
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer's own SIGSEGV handler stays, as any handler someone set up before.
  if (ending.signo == SIGSEGV) GTEST_SKIP() << "the address sanitizer handles SIGSEGV";
#endif
  e2e::PtyScreen::Options o = probe_options("xterm-256color");
  // No core files from the signals that write one.
  o.argv = {"/bin/sh", "-c", "ulimit -c 0 && exec \"$0\"", BACKEND_PROBE};
  Probe p(o);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  ASSERT_TRUE(p.key("i", 'i', 23));  // the insert shape, which the end must undo
  termios running = p.pty.modes();
  EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u);
  if (ending.signo != 0) {
    p.pty.signal(ending.signo);
  } else {
    p.pty.send(ending.keys);
  }
  EXPECT_EQ(p.pty.wait_for_exit(), ending.status);
  expect_put_back(p.pty);
}

// Alt as ESC is asked of xterm-like terminals while the program runs; at the end the
// cursor takes the shape the user configured (DECSCUSR 0) where shapes are DECSCUSR.
TEST_P(BackendOn, TheEndPutsBackAltAndTheUsersCursorShape) {
  const Term& term = GetParam();
  Probe p(term.name);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  ASSERT_TRUE(p.key("i", 'i', 23));
  p.pty.send("\x1bx");
  EXPECT_EQ(p.pty.wait_for_exit(), 0);
  const std::string& out = p.pty.output();
  const auto alt_on = out.find("\x1b[?1036h");
  const auto alt_off = out.rfind("\x1b[?1036l");
  EXPECT_EQ(alt_on != std::string::npos, term.xterm_modes) << term.name;
  EXPECT_EQ(alt_off != std::string::npos, term.xterm_modes) << term.name;
  if (term.xterm_modes) {
    EXPECT_GT(alt_off, out.rfind("\x1b[?1036h"));
  }
  EXPECT_EQ(out.find("\x1b[0 q") != std::string::npos, term.shape) << term.name;
  if (term.shape) {
    EXPECT_TRUE(users_shape_last(out));
  }
}

// A stop signal puts the terminal back while the program is stopped; continued, it takes
// the terminal again and draws the whole screen.
TEST(Backend, AStoppedProgramLeavesTheTerminalAndTakesItBackWhenContinued) {
  Probe p("xterm-256color");
  ASSERT_TRUE(p.ready) << p.pty.dump();
  p.pty.signal(SIGTSTP);
  ASSERT_TRUE(p.pty.wait_until([&] { return (p.pty.modes().c_lflag & ICANON) != 0; }, 3000));
  // The modes are seen at once, the bytes that leave the screen only once read.
  EXPECT_TRUE(
      p.pty.wait_until([&] { return p.pty.dump().find("PROBE READY") == std::string::npos; }, 3000))
      << "still on the program's screen";
  p.pty.signal(SIGCONT);
  ASSERT_TRUE(p.pty.wait_for_text("PROBE READY", 3000)) << p.pty.dump();
  EXPECT_EQ(p.pty.modes().c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(p.pty.cell(1, 1).ch, 0xC9);
  EXPECT_TRUE(p.key("x", 'x', 45));
}

// Whether the process is stopped (state T in /proc/PID/stat, after the name in parens).
bool stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto name_end = line.rfind(')');
  return name_end != std::string::npos && line.size() > name_end + 2 && line[name_end + 2] == 'T';
}

bool shows_probe_screen(const e2e::PtyScreen& pty) {
  return pty.cell(1, 1).ch == 0xC9 && pty.cell(3, 9).ch == 0xBC &&
         pty.row_text(9).starts_with("PROBE READY");
}

// Ctrl-Z typed reaches no widget: the program stops as with the stop signal, the
// terminal given back; continued, it takes the terminal again and draws it whole. A
// Ctrl-Z inside a pasted text is no stop key.
TEST_P(BackendOn, CtrlZStopsTheProgramUntilItIsContinued) {
  Probe p(GetParam().name);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  p.pty.send("\x1a");
  ASSERT_TRUE(p.pty.wait_until([&] { return stopped(p.pty.pid()); }, 5000)) << p.pty.dump();
  EXPECT_NE(p.pty.modes().c_lflag & ICANON, 0u);
  p.pty.signal(SIGCONT);
  ASSERT_TRUE(p.pty.wait_until([&] { return (p.pty.modes().c_lflag & ICANON) == 0; }, 5000));
  EXPECT_TRUE(p.pty.wait_until([&] { return shows_probe_screen(p.pty); }, 5000)) << p.pty.dump();
  EXPECT_TRUE(p.key("x", 'x', 45));
  p.pty.send("\x1b[200~\x1a\x1b[201~");
  EXPECT_TRUE(p.key("y", 'y', 21));
  EXPECT_FALSE(stopped(p.pty.pid()));
}

// A job does not wait for keys: stopped and continued while it writes, its whole screen
// comes back at once, not only what the job changes afterwards.
TEST_P(BackendOn, AJobStoppedAndContinuedHasItsWholeScreenBackAtOnce) {
  Probe p(GetParam().name);
  ASSERT_TRUE(p.ready) << p.pty.dump();
  ASSERT_TRUE(p.key("w", 'w', 17));
  ASSERT_TRUE(p.pty.wait_for_text("BUSY ")) << p.pty.dump();
  p.pty.signal(SIGTSTP);
  ASSERT_TRUE(p.pty.wait_until([&] { return stopped(p.pty.pid()); }, 5000)) << p.pty.dump();
  // The shell wipes what the terminal showed, alternate screen or not.
  ASSERT_TRUE(p.pty.wait_until([&] { return (p.pty.modes().c_lflag & ICANON) != 0; }, 5000));
  p.pty.pump(50);
  p.pty.show_others_output("\x1b[H\x1b[2J$ fg\r\n");
  p.pty.signal(SIGCONT);
  EXPECT_TRUE(p.pty.wait_until([&] { return shows_probe_screen(p.pty); }, 5000)) << p.pty.dump();
  EXPECT_TRUE(p.pty.row_text(11).starts_with("BUSY ")) << p.pty.dump();
  EXPECT_EQ(p.pty.row_text(11).find("DONE"), std::string::npos) << "the job ended first";
  std::ofstream(testing::TempDir() + "busy-stop-" + std::to_string(p.pty.pid()));
  ASSERT_TRUE(p.pty.wait_for_text("BUSY DONE")) << p.pty.dump();
  EXPECT_TRUE(p.key("x", 'x', 45));
}

}  // namespace
