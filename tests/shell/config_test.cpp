// KS.INI, the colours and the kind of start.

#include "shell/config.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/pc_keys.h"
#include "console/screen.h"
#include "db/records.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "suite/state_file.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

using testing_support::KsIni;
using testing_support::ScriptedSession;

// Checks how READCONFIG turns the fixed layout of KS.INI into shared state, and how a start uses
// the result. The fixture moves the process into a temporary folder, because READCONFIG opens
// KS.INI by its bare name; tests write that file with write_ini, call READCONFIG and compare
// fields. StandAlone builds on this with a data folder and runs start_up or the whole menu.
// Working folder and environment belong to the process, so they must be put back, and the folder
// left before it is removed.
class Config : public ::testing::Test {
 protected:
  Config() : saved(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
    unsetenv(suite::kStateVariable);
  }
  // The files a start opened are closed before their folder is removed: some hosts
  // cannot remove a file that is open.
  ~Config() override {
    db::close_record_files(s);
    std::filesystem::current_path(saved);
  }

  void write_ini(const KsIni& ini) {
    testing_support::write_file(dir.file("KS.INI"), testing_support::ks_ini_bytes(ini));
  }

  testing_support::TempDir dir;
  std::filesystem::path saved;
  state::SharedState s;
};

// A folder ended with "/" (a separator too) is ended already.
TEST_F(Config, TheDataDirectoryAlwaysEndsWithASeparator) {
  // Trailing blanks are trimmed before the separator is added, so "DATA   " gives "DATA\". A lone
  // "\" is treated like a blank entry and gives ".\".
  const struct {
    std::string entry;
    std::string data_dir;
  } cases[] = {
      {"C:\\KS\\DATA", "C:\\KS\\DATA\\"},
      {"C:\\KS\\DATA\\", "C:\\KS\\DATA\\"},
      {"DATA   ", "DATA\\"},
      {"", ".\\"},  // all blanks: the working folder, not the root
      {"\\", ".\\"},
      {"C:/LEAGUE/", "C:/LEAGUE/"},
      {"C:/LEAGUE", "C:/LEAGUE\\"},
  };
  for (const auto& c : cases) {
    write_ini({c.entry, "", {}, 0, 0, 0});
    // A new state for each entry: READCONFIG lets values already in the state influence the
    // result, as a monochrome flag does.
    state::SharedState fresh;
    shell::READCONFIG(fresh);
    EXPECT_EQ(fresh.data_dir, c.data_dir) << c.entry;
    EXPECT_EQ(fresh.current_path, "KS.INI");
  }
}

TEST_F(Config, TextsAndNumbersComeFromTheirPlaces) {
  // The escape and the "E" are separate literals because E is a hex digit: written together,
  // "\x1bE" would be read as one oversized escape.
  KsIni ini{"D:\\X",
            "LPT1:",
            {"t3", "t4", "t5",
             "\x1b"
             "E",
             "t7", "t8", "t9", "t10", "t11", "t12"},
            -2,
            14,
            2};
  write_ini(ini);
  shell::READCONFIG(s);
  EXPECT_EQ(s.printer_device, "LPT1:");
  EXPECT_EQ(s.printer_start,
            "\x1b"
            "E");
  // The fourth of the ten texts goes to printer_start and is left out of config_texts, so the nine
  // others close up: "t7" follows "t5" at index 3 and "t12" ends at index 8.
  EXPECT_EQ(s.config_texts[0], "t3");
  EXPECT_EQ(s.config_texts[2], "t5");
  EXPECT_EQ(s.config_texts[3], "t7");
  EXPECT_EQ(s.config_texts[8], "t12");
  EXPECT_EQ(s.config_number, -2);
  EXPECT_EQ(s.fg, 14);
  EXPECT_EQ(s.bg, 2);
}

// NO_COLOR asks for the black and white scheme whatever the file says; set but empty
// it asks for nothing.
TEST_F(Config, NoColorGivesTheMonochromeScheme) {
  // Colours 14 on 2 make the normal attribute 2 * 16 + 14 = 0x2E, which cannot be mistaken for the
  // monochrome 0x07.
  write_ini({"D", "", {}, 0, 14, 2});
  const struct {
    const char* value;  // null: not set
    int mono;
    int normal;
  } cases[] = {{"1", 1, 0x07}, {"", 0, 0x2E}, {nullptr, 0, 0x2E}};
  for (const auto& c : cases) {
    if (c.value != nullptr) {
      setenv("NO_COLOR", c.value, 1);
    } else {
      unsetenv("NO_COLOR");
    }
    state::SharedState fresh;
    shell::READCONFIG(fresh);
    EXPECT_EQ(fresh.monochrome, c.mono) << (c.value ? c.value : "unset");
    EXPECT_EQ(fresh.attr.normal, c.normal) << (c.value ? c.value : "unset");
  }
  unsetenv("NO_COLOR");
}

TEST_F(Config, ColoursGiveTheAttributes) {
  // Zero for both colours selects the default 7 on 1, and 7 on 0 switches to monochrome. The
  // normal attribute is background * 16 + foreground: 17 keeps 17 & 15 = 1, so 14 on 17 gives
  // 0x1E; foreground 20 is 16 + 4, whose 16 becomes the blink bit, so 20 on 1 gives 0x80 + 0x10 +
  // 4 = 0x94. The fg and bg fields keep the unmasked numbers.
  const struct {
    int fg, bg;
    int want_fg, want_bg, mono, normal, reverse, blink, bar, accent, cursor;
  } cases[] = {
      {0, 0, 7, 1, 0, 0x17, 0x70, 0x8C, 0x30, 0x74, 0x0C},
      {7, 0, 7, 0, 1, 0x07, 0x70, 0x87, 0x70, 0x70, 0x07},
      {14, 17, 14, 17, 0, 0x1E, 0x70, 0x8C, 0x30, 0x74, 0x0C},  // background keeps 4 bits
      {20, 1, 20, 1, 0, 0x94, 0x70, 0x8C, 0x30, 0x74, 0x0C},    // 16..31 blinks
  };
  for (const auto& c : cases) {
    write_ini({"D", "", {}, 0, c.fg, c.bg});
    state::SharedState fresh;
    shell::READCONFIG(fresh);
    const std::string at = std::to_string(c.fg) + " on " + std::to_string(c.bg);
    EXPECT_EQ(fresh.fg, c.want_fg) << at;
    EXPECT_EQ(fresh.bg, c.want_bg) << at;
    EXPECT_EQ(fresh.monochrome, c.mono) << at;
    EXPECT_EQ(fresh.attr.normal, c.normal) << at;
    EXPECT_EQ(fresh.attr.reverse, c.reverse) << at;
    EXPECT_EQ(fresh.attr.blink, c.blink) << at;
    EXPECT_EQ(fresh.attr.bar, c.bar) << at;
    EXPECT_EQ(fresh.attr.accent, c.accent) << at;
    EXPECT_EQ(fresh.attr.cursor, c.cursor) << at;
    EXPECT_EQ(fresh.attr.menu_selection, c.normal) << at;
  }
}

TEST_F(Config, AMonochromeScreenKeepsItsColours) {
  write_ini({"D", "", {}, 0, 4, 2});
  // The flag is set before the read: a state that is already monochrome wins over the 4 on 2 in
  // the file.
  s.monochrome = 1;
  s.fg = 7;
  s.bg = 0;
  shell::READCONFIG(s);
  EXPECT_EQ(s.fg, 7);
  EXPECT_EQ(s.bg, 0);
  EXPECT_EQ(s.monochrome, 1);
}

TEST_F(Config, AMissingOrShortFileReadsAsBlanksAndZeros) {
  shell::READCONFIG(s);
  EXPECT_EQ(s.data_dir, ".\\");
  EXPECT_EQ(s.fg, 7);
  EXPECT_EQ(s.bg, 1);
  EXPECT_NE(access("KS.INI", F_OK), 0);  // not created

  // The file stops inside its first entry. What was read still counts, the missing texts become
  // empty and the missing numbers 0, and 0 on 0 then gives the default 7 on 1.
  testing_support::write_file(dir.file("KS.INI"), "E:\\SHORT");
  state::SharedState fresh;
  shell::READCONFIG(fresh);
  EXPECT_EQ(fresh.data_dir, "E:\\SHORT\\");
  EXPECT_EQ(fresh.printer_device, "");
  EXPECT_EQ(fresh.config_number, 0);
  EXPECT_EQ(fresh.fg, 7);
  EXPECT_EQ(fresh.bg, 1);
  EXPECT_EQ(testing_support::read_file(dir.file("KS.INI")), "E:\\SHORT");  // not extended
}

// A start of its own: KS.INI names the data folder, whose files are then opened.
class StandAlone : public Config {
 protected:
  // Config's constructor has already entered the temporary folder, so the relative "DATA" in
  // KS.INI resolves to the folder made here.
  StandAlone() {
    std::filesystem::create_directory(dir.file("DATA"));
    testing_support::DataSet data(dir.file("DATA"));
    data.add(state::PLAYER).set("NAME", "ADAMS, TOM");
    data.write();
    write_ini({"DATA", "", {}, 0, 0, 0});
  }
};

TEST_F(StandAlone, ABlankDataDirectoryReadsTheConfigurationAndOpensTheFiles) {
  ScriptedSession session;
  s.data_dir = "    ";  // as a caller that filled nothing would hand it
  shell::start_up(s);
  EXPECT_EQ(s.data_dir, "DATA\\");
  EXPECT_EQ(session.term().bells(), 1);
  // Channels count from 1, so the loop includes kFileCount itself.
  for (int c = 1; c <= state::kFileCount; ++c) EXPECT_GE(s.channels[c].fd, 0) << c;
  EXPECT_EQ(s.counters[state::PLAYER].nt, 1);
  EXPECT_EQ(s.edit_stamp.size(), 3U);
  EXPECT_EQ(s.help_file, "KESTREL");
  EXPECT_EQ(s.help_topic, 1);
  EXPECT_NE(s.help_viewer, nullptr);
}

TEST_F(StandAlone, AMalformedHandedOverStateIsReportedThenIgnored) {
  testing_support::write_file(dir.file("state"), "SUITE-STATE 1\nfg 99999\nEND\n");
  // Set here because the fixture's constructor clears the variable.
  setenv(suite::kStateVariable, dir.file("state").c_str(), 1);
  ScriptedSession session;
  session.term().then([] {
    bool shown = false;
    for (int r = 20; r <= 25; ++r)
      shown = shown ||
              ScriptedSession::row(r).find("HAND-OVER STATE REJECTED") != std::string::npos;
    EXPECT_TRUE(shown);
  });
  // Enter dismisses the message. The menu's bottom row then shows the folder from KS.INI and its
  // single PLAYER record, so the start went on as one of its own.
  session.term().key(console::keys::kEnter).then([&] {
    EXPECT_EQ(ScriptedSession::text(24, 59, 5), "DATA\\");
    EXPECT_EQ(ScriptedSession::text(24, 33, 2), " 1");
  });
  // Keys are queued before run, which returns only after Quit; a script that runs dry ends it with
  // an exception.
  session.term().type("QQ");
  shell::run(s);
  unsetenv(suite::kStateVariable);
}

}  // namespace
