// The file tables: constant data, one block per file, and the specification built from them.
#include "db/specs.h"

#include "base/control.h"
#include "base/run_errors.h"

namespace db {
namespace {

// CHARTER: 25 fields, record length 168.
// clang-format off
constexpr FieldRow kCharterFields[] = {
    {"CHARTER NAME: ", 1, 0, 30, "", 30},
    {"ADDRESS: ", 1, 30, 30, "", 30},
    {"CITY, ST: ", 1, 60, 20, "", 20},
    {"ZIP: ", 1, 80, 5, "", 5},
    {"PHONE: ", 1, 85, 8, "", 8},
    {"PRESIDENT: ", 1, 93, 25, "", 25},
    {"AGE-CUT-OFF-DATE: ", 3, 118, 3, "", 8},
    {"MX-PL-ON-DISK: ", 7, 121, 2, "#####", 5},
    {"MX-AD-ON-DISK: ", 7, 123, 2, "####", 4},
    {"MX-TM-ON-DISK: ", 7, 125, 2, "###", 3},
    {"NTPL: ", 7, 127, 2, "####", 4},
    {"NXPL: ", 7, 129, 2, "####", 4},
    {"NTAD: ", 7, 131, 2, "####", 4},
    {"NXAD: ", 7, 133, 2, "####", 4},
    {"NTTM: ", 7, 135, 2, "####", 4},
    {"NXTM: ", 7, 137, 2, "####", 4},
    {"NTLG: ", 7, 139, 2, "###", 3},
    {"NXLG: ", 7, 141, 2, "###", 3},
    {"IXPL: ", 7, 143, 2, "###", 3},
    {"IXLG: ", 7, 145, 2, "###", 3},
    {"CHARTER IDNO: ", 1, 147, 12, "", 12},
    {"Last File Edit: ", 9, 159, 3, "", 3},
    {"NTSP: ", 7, 162, 2, "####", 4},
    {"NXSP: ", 7, 164, 2, "####", 4},
    {"MX-SP-ON-DISK: ", 7, 166, 2, "####", 4},
};
// Entries go by field number: {20, 16, 10} sets the label of field 20, "CHARTER IDNO: ", at row
// 16, column 10. Fields 7 to 19 and 22 to 24, the capacities and counters that SAVECOUNTERS
// writes, are on no page.
constexpr PagePos kCharterPage1[] = {
    {0, 6, 10}, {1, 7, 15}, {2, 8, 14}, {3, 8, 59}, {4, 10, 17}, {5, 12, 13}, {6, 14, 6},
    {20, 16, 10}, {21, 18, 8},
};
// make_spec takes the page count from the length of this array, so a page counts only once it is
// listed here.
constexpr std::span<const PagePos> kCharterPages[] = {kCharterPage1};

// LEAGUE: 27 fields, record length 247.
constexpr FieldRow kLeagueFields[] = {
    {"GROUP: ", 1, 0, 2, "", 2},
    {"NAME: ", 1, 2, 6, "", 6},
    {"MIN.AGE: ", 1, 8, 2, "", 2},
    {"MAX.AGE: ", 1, 10, 2, "", 2},
    {"NO.TEAMS: ", 1, 12, 2, "", 2},
    {"TEAM01: ", 1, 14, 10, "", 10},
    {"TEAM02: ", 1, 24, 10, "", 10},
    {"TEAM03: ", 1, 34, 10, "", 10},
    {"TEAM04: ", 1, 44, 10, "", 10},
    {"TEAM05: ", 1, 54, 10, "", 10},
    {"TEAM06: ", 1, 64, 10, "", 10},
    {"TEAM07: ", 1, 74, 10, "", 10},
    {"TEAM08: ", 1, 84, 10, "", 10},
    {"TEAM09: ", 1, 94, 10, "", 10},
    {"TEAM10: ", 1, 104, 10, "", 10},
    {"TEAM11: ", 1, 114, 10, "", 10},
    {"TEAM12: ", 1, 124, 10, "", 10},
    {"TEAM13: ", 1, 134, 10, "", 10},
    {"TEAM14: ", 1, 144, 10, "", 10},
    {"TEAM15: ", 1, 154, 10, "", 10},
    {"TEAM16: ", 1, 164, 10, "", 10},
    {"TEAM17: ", 1, 174, 10, "", 10},
    {"TEAM18: ", 1, 184, 10, "", 10},
    {"TEAM19: ", 1, 194, 10, "", 10},
    {"TEAM20: ", 1, 204, 10, "", 10},
    {"V.P.: ", 1, 214, 25, "", 25},
    {"PHONE: ", 1, 239, 8, "", 8},
};
// The teams stand in two columns of ten: fields 5 to 14 in rows 10 to 19 at column 16, fields 15
// to 24 in the same rows at column 42.
constexpr PagePos kLeaguePage1[] = {
    {0, 6, 4}, {1, 6, 18}, {2, 6, 34}, {3, 6, 50}, {4, 6, 65}, {25, 8, 4}, {26, 8, 40},
    {5, 10, 16}, {6, 11, 16}, {7, 12, 16}, {8, 13, 16}, {9, 14, 16}, {10, 15, 16}, {11, 16, 16},
    {12, 17, 16}, {13, 18, 16}, {14, 19, 16}, {15, 10, 42}, {16, 11, 42}, {17, 12, 42},
    {18, 13, 42}, {19, 14, 42}, {20, 15, 42}, {21, 16, 42}, {22, 17, 42}, {23, 18, 42},
    {24, 19, 42},
};
constexpr std::span<const PagePos> kLeaguePages[] = {kLeaguePage1};

// TEAMS: 16 fields, record length 177.
constexpr FieldRow kTeamsFields[] = {
    {"IDNO: ", 1, 0, 4, "", 4},
    {"NAME: ", 1, 4, 10, "", 10},
    {"LEAGUE: ", 1, 14, 6, "", 6},
    {"SPONSOR: ", 1, 20, 30, "", 30},
    {"COLOR: ", 1, 50, 6, "", 6},
    {"WON: ", 7, 56, 2, "###", 3},
    {"LOST: ", 7, 58, 2, "###", 3},
    {"TIED: ", 7, 60, 2, "##", 2},
    {"GAMES: ", 6, 62, 8, "###", 3},
    {"PCT: ", 6, 70, 8, "#,.###", 6},
    {"MANAGER: ", 2, 78, 25, "", 25},
    {"COACH1: ", 2, 103, 25, "", 25},
    {"COACH2: ", 2, 128, 25, "", 25},
    {"PH: ", 1, 153, 8, "", 8},
    {"PH: ", 1, 161, 8, "", 8},
    {"PH: ", 1, 169, 8, "", 8},
};
// Three fields share the label "PH: ", so only the number tells them apart: 13, 14 and 15 stand in
// the same rows as MANAGER, COACH1 and COACH2 and have to move with them.
constexpr PagePos kTeamsPage1[] = {
    {0, 6, 7}, {1, 6, 23}, {2, 6, 49}, {3, 8, 4}, {4, 8, 50}, {5, 10, 8}, {6, 10, 21},
    {7, 10, 35}, {8, 10, 48}, {9, 10, 64}, {10, 12, 3}, {11, 13, 4}, {12, 14, 4}, {13, 12, 45},
    {14, 13, 45}, {15, 14, 45},
};
constexpr std::span<const PagePos> kTeamsPages[] = {kTeamsPage1};
// In {8, 5, 7, 7} the first 7 is an operation code, the second is field 7, TIED: GAMES comes from
// WON and TIED. The second rule takes GAMES, the target of the first, so GAMES has to be worked
// out before PCT. Both targets are of type 6, which the six tables give to rule targets alone.
constexpr RuleRow kTeamsRules[] = {{8, 5, 7, 7}, {9, 5, 4, 8}};

// ADULTS: 18 fields, record length 256.
constexpr FieldRow kAdultsFields[] = {
    {"NAME: ", 2, 0, 25, "", 25},
    {"ADDRESS: ", 1, 25, 25, "", 25},
    {"CITY, ST: ", 1, 50, 20, "", 20},
    {"ZIP: ", 1, 70, 5, "", 5},
    {"STATUS: ", 1, 75, 1, "", 1},
    {"HPHONE: ", 1, 76, 8, "", 8},
    {"WPHONE: ", 1, 84, 8, "", 8},
    {"OCCUPATION: ", 1, 92, 17, "", 17},
    {"LEAGUE: ", 1, 109, 8, "", 8},
    {"TEAM: ", 1, 117, 10, "", 10},
    {"POSITION: ", 1, 127, 10, "", 10},
    {"CERTIFIED: ", 1, 137, 6, "", 6},
    {"YEARS EXPERIENCE: ", 7, 143, 2, "###", 3},
    {"NOTE1: ", 1, 145, 30, "", 30},
    {"NOTE2: ", 1, 175, 30, "", 30},
    {"NOTE3: ", 1, 205, 30, "", 30},
    {"DATA1: ", 1, 235, 10, "", 10},
    {"DATA2: ", 1, 245, 11, "", 11},
};
// The list follows the field numbers, not the way down the screen: field 3 is in row 9, field 4
// back up in row 6.
constexpr PagePos kAdultsPage1[] = {
    {0, 6, 5}, {1, 7, 2}, {2, 8, 1}, {3, 9, 6}, {4, 6, 44}, {5, 6, 58}, {6, 7, 58}, {7, 9, 44},
    {8, 11, 3}, {9, 11, 23}, {10, 11, 45}, {11, 13, 2}, {12, 13, 37}, {13, 15, 6}, {14, 16, 6},
    {15, 17, 6}, {16, 15, 48}, {17, 17, 48},
};
constexpr std::span<const PagePos> kAdultsPages[] = {kAdultsPage1};

// PLAYER: 71 fields, record length 421.
constexpr FieldRow kPlayerFields[] = {
    {"NAME: ", 2, 0, 25, "", 25},
    {"ADDRESS: ", 1, 25, 25, "", 25},
    {"CITY,ST: ", 1, 50, 20, "", 20},
    {"ZIP: ", 1, 70, 5, "", 5},
    {"PHONE: ", 1, 75, 8, "", 8},
    {"D.O.B: ", 3, 83, 3, "", 8},
    {"LG.AGE: ", 1, 86, 2, "", 2},
    {"SHIRTSIZE: ", 1, 88, 4, "", 4},
    {"PANTSIZE: ", 1, 92, 4, "", 4},
    {"SHIRT NO: ", 1, 96, 2, "", 2},
    {"GUARDIAN: ", 2, 98, 30, "", 30},
    {"INSURANCE CO: ", 1, 128, 30, "", 30},
    {"BIRTH CERT: ", 1, 158, 1, "", 1},
    {"PAID: ", 4, 159, 8, "$###.##", 7},
    {"YEARS PLAYED: ", 1, 167, 2, "", 2},
    {"ALLSTAR: ", 1, 169, 1, "", 1},
    {"THROWS (R/L): ", 1, 170, 1, "", 1},
    {"BATS (R/L): ", 1, 171, 1, "", 1},
    {"STATUS: ", 1, 172, 1, "", 1},
    {"NOTE: ", 1, 173, 30, "", 30},
    {"SCHOOL: ", 1, 203, 7, "", 7},
    {"LEAGUE: ", 1, 210, 8, "", 8},
    {"TEAM: ", 1, 218, 10, "", 10},
    {"BB: ", 7, 228, 2, "##", 2},
    {"SF: ", 7, 230, 2, "##", 2},
    {"FC: ", 7, 232, 2, "##", 2},
    {"HP: ", 7, 234, 2, "##", 2},
    {"SO: ", 7, 236, 2, "##", 2},
    {"HO: ", 7, 238, 2, "##", 2},
    {"1B: ", 7, 240, 2, "##", 2},
    {"2B: ", 7, 242, 2, "##", 2},
    {"3B: ", 7, 244, 2, "##", 2},
    {"HR: ", 7, 246, 2, "##", 2},
    {"RBI: ", 7, 248, 2, "##", 2},
    {"SB: ", 7, 250, 2, "##", 2},
    {"ERR: ", 7, 252, 2, "##", 2},
    {"AB: ", 7, 254, 2, "###", 3},
    {"HITS: ", 7, 256, 2, "###", 3},
    {"BAVG: ", 5, 258, 8, "#.###", 5},
    {"INN PITCHED: ", 5, 266, 8, "#.##", 4},
    {"WALKS: ", 7, 274, 2, "##", 2},
    {"STRIKEOUTS: ", 7, 276, 2, "##", 2},
    {"EARNED RUNS: ", 7, 278, 2, "##", 2},
    {"E.R.A.: ", 5, 280, 8, "###.###", 7},
    {"Won,Lost,Relieved: ", 1, 288, 1, "", 1},
    {"YTD-BB: ", 7, 289, 2, "###", 3},
    {"YTD-SF: ", 7, 291, 2, "###", 3},
    {"YTD-SO: ", 7, 293, 2, "###", 3},
    {"YTD-HO: ", 7, 295, 2, "###", 3},
    {"YTD-1B: ", 7, 297, 2, "###", 3},
    {"YTD-2B: ", 7, 299, 2, "###", 3},
    {"YTD-3B: ", 7, 301, 2, "###", 3},
    {"YTD-HR: ", 7, 303, 2, "###", 3},
    {"YTD-RBI: ", 7, 305, 2, "###", 3},
    {"YTD-SB: ", 7, 307, 2, "###", 3},
    {"YTD-ERR: ", 7, 309, 2, "###", 3},
    {"YTD-AB: ", 7, 311, 2, "###", 3},
    {"YTD-HITS: ", 7, 313, 2, "###", 3},
    {"YTD-BAVG: ", 5, 315, 8, "#.###", 5},
    {"YTD-INN PITCHED: ", 5, 323, 8, "###.##", 6},
    {"YTD-WALKS: ", 7, 331, 2, "###", 3},
    {"YTD-STRIKEOUTS: ", 7, 333, 2, "###", 3},
    {"YTD-EARNED RUNS: ", 7, 335, 2, "###", 3},
    {"YTD-E.R.A.: ", 5, 337, 8, "###.###", 7},
    {"YTD-WINS: ", 7, 345, 2, "###", 3},
    {"YTD-LOSSES: ", 7, 347, 2, "###", 3},
    {"Paid By: ", 1, 349, 18, "", 18},
    {"FUND RAISER: ", 4, 367, 8, "$####.##", 8},
    {"DUES: ", 4, 375, 8, "$###.##", 7},
    {"OWES: ", 6, 383, 8, "$###.##", 7},
    {"MEDICAL: ", 1, 391, 30, "", 30},
};
constexpr PagePos kPlayerPage1[] = {
    {0, 5, 4}, {1, 6, 1}, {2, 7, 1}, {3, 8, 5}, {4, 10, 5}, {5, 11, 5}, {20, 12, 4}, {7, 13, 1},
    {8, 14, 2}, {18, 5, 40}, {6, 6, 40}, {10, 7, 38}, {11, 8, 34}, {21, 10, 40}, {22, 11, 42},
    {12, 12, 36}, {68, 14, 42}, {13, 15, 42}, {69, 16, 42}, {66, 17, 39}, {14, 16, 1},
    {15, 17, 6}, {19, 19, 9}, {70, 20, 6}, {67, 20, 49},
};
// NAME, STATUS, LEAGUE and TEAM (0, 18, 21, 22) are on all three pages, SHIRT NO (9) on this one
// and the next; each entry refers to the same field of the record. With 29 entries this is the
// longest page, for which make_spec fills 30 slots, the count included.
constexpr PagePos kPlayerPage2[] = {
    {0, 5, 2}, {23, 12, 7}, {24, 13, 7}, {25, 14, 7}, {26, 15, 7}, {27, 16, 7}, {28, 17, 7},
    {29, 18, 7}, {30, 19, 7}, {31, 20, 7}, {32, 21, 7}, {33, 15, 21}, {34, 16, 22}, {35, 17, 21},
    {36, 18, 22}, {37, 19, 20}, {38, 20, 20}, {39, 15, 46}, {40, 16, 52}, {41, 17, 47},
    {42, 18, 46}, {43, 19, 51}, {44, 20, 40}, {18, 5, 43}, {21, 7, 5}, {22, 7, 26}, {9, 6, 56},
    {16, 7, 52}, {17, 8, 54},
};
// Places are set page by page: field 9 is at row 7, column 52 here but at row 6, column 56 on page
// 2.
constexpr PagePos kPlayerPage3[] = {
    {0, 5, 5}, {45, 13, 3}, {46, 14, 3}, {47, 15, 3}, {48, 16, 3}, {49, 17, 3}, {50, 18, 3},
    {51, 19, 3}, {52, 20, 3}, {53, 15, 21}, {54, 16, 22}, {55, 17, 21}, {56, 18, 22},
    {57, 19, 20}, {58, 20, 20}, {59, 14, 50}, {60, 15, 56}, {61, 16, 51}, {62, 17, 50},
    {63, 18, 55}, {64, 19, 57}, {65, 20, 55}, {18, 5, 43}, {21, 7, 6}, {22, 7, 27}, {9, 7, 52},
};
constexpr std::span<const PagePos> kPlayerPages[] = {kPlayerPage1, kPlayerPage2, kPlayerPage3};
// OWES is worked out from DUES and PAID. The same numbers stand in specs.h as kPlayerOwes,
// kPlayerDues and kPlayerPaid, so renumbering kPlayerFields has to reach the rule, the pages and
// those names together.
constexpr RuleRow kPlayerRules[] = {{69, 68, 2, 13}};

// SPONSORS: 23 fields, record length 509.
constexpr FieldRow kSponsorsFields[] = {
    {"NAME: ", 1, 0, 30, "", 30},
    {"ADRS1: ", 1, 30, 30, "", 30},
    {"ADRS2: ", 1, 60, 30, "", 30},
    {"CITY, ST: ", 1, 90, 20, "", 20},
    {"ZIP: ", 1, 110, 5, "", 5},
    {"ATTN: ", 1, 115, 30, "", 30},
    {"COMPANY PH: ", 1, 145, 14, "", 14},
    {"CONTACT: ", 1, 159, 30, "", 30},
    {"CONT.PH: ", 1, 189, 14, "", 14},
    {"REF NOTE: ", 1, 203, 30, "", 30},
    {"CURRENT LEAGUE: ", 1, 233, 8, "", 8},
    {"CURRENT TEAM: ", 1, 241, 10, "", 10},
    {"SIGN ON FENCE: ", 1, 251, 3, "", 3},
    {"INVOICED: ", 3, 254, 3, "", 8},
    {"AMOUNT: ", 4, 257, 8, "$####.##", 8},
    {"CK #: ", 1, 265, 5, "", 5},
    {"DATE: ", 3, 270, 3, "", 8},
    {"SIGN AMOUNT: ", 4, 273, 8, "$####.##", 8},
    {"GRAND TOTAL: ", 4, 281, 8, "$#####,.##", 10},
    {"HISTORY1: ", 1, 289, 55, "", 55},
    {"HISTORY2: ", 1, 344, 55, "", 55},
    {"HISTORY3: ", 1, 399, 55, "", 55},
    {"HISTORY4: ", 1, 454, 55, "", 55},
};
// The list jumps between rows: field 5 is in row 10, field 6 in row 5 at column 47, field 7 in row
// 12.
constexpr PagePos kSponsorsPage1[] = {
    {0, 5, 5}, {1, 6, 4}, {2, 7, 4}, {3, 8, 1}, {4, 9, 6}, {5, 10, 5}, {6, 5, 47}, {7, 12, 2},
    {8, 12, 50}, {9, 13, 1}, {10, 7, 46}, {11, 8, 46}, {12, 10, 46}, {13, 15, 1}, {14, 15, 24},
    {15, 15, 46}, {16, 15, 62}, {17, 16, 19}, {18, 16, 46}, {19, 18, 1}, {20, 19, 1}, {21, 20, 1},
    {22, 21, 1},
};
constexpr std::span<const PagePos> kSponsorsPages[] = {kSponsorsPage1};
// clang-format on

constexpr FileTable kTables[state::kFileCount] = {
    {"CHARTER", 32, 13, 1, kCharterFields, kCharterPages, {}},
    {"LEAGUE", 20, 0, 16, kLeagueFields, kLeaguePages, {}},
    {"TEAMS", 62, 5, 100, kTeamsFields, kTeamsPages, kTeamsRules},
    {"ADULTS", 69, 1, 350, kAdultsFields, kAdultsPages, {}},
    {"PLAYER", 52, 46, 500, kPlayerFields, kPlayerPages, kPlayerRules},
    {"SPONSORS", 32, 3, 100, kSponsorsFields, kSponsorsPages, {}},
};

}  // namespace

// It throws rather than returning a flag, so a caller may index by the number right after the
// call, as make_current does with the counters. 5 passes; -1 and 6 throw.
void check_file_number(int file) {
  if (file < 0 || file >= state::kFileCount) throw base::RuntimeError{base::kErrCaseElseExpected};
}

// The tables of one file; the number chooses among the six files.
const FileTable& file_table(int file) {
  // The check has to come before the index, which outside kTables would be undefined behaviour.
  // file_name, record_length and make_spec get their check through this call.
  check_file_number(file);
  // The place in kTables is the file number, so the rows have to keep that order. The reference
  // points at constant data that lasts for the whole run, as do the spans and views in it.
  return kTables[file];
}

// The file's base name, as its record, index and deleted-record files are named.
std::string_view file_name(int file) { return file_table(file).name; }

// The fields follow one another without gaps, so the last one ends the record.
int record_length(int file) {
  // back() needs at least one field, which each of the six tables has, and the last row has to be
  // the one with the highest offset.
  const FieldRow& last = file_table(file).fields.back();
  // For CHARTER this is 166 + 2 = 168, for PLAYER 391 + 30 = 421.
  return last.offset + last.length;
}

// The specification of a file as the shared state holds it.
state::FileSpec make_spec(int file, int max_records) {
  const FileTable& table = file_table(file);
  state::FileSpec spec;
  spec.field_count = static_cast<int>(table.fields.size());
  // Field numbers start at 0: PLAYER has 71 fields and its last is 70. ask_field takes this as the
  // highest number it accepts.
  spec.last_field = spec.field_count - 1;
  spec.numeric_count = table.numeric_count;
  // Only 0 asks for the default: for PLAYER 0 gives 500, while any other number is taken as it is.
  spec.max_records = max_records != 0 ? max_records : table.default_max;
  spec.record_length = record_length(file);
  // A file without rules gets 0 from its empty span, and record_meets then leaves out
  // COMPUTEFIELDS.
  spec.rule_count = static_cast<int>(table.rules.size());
  spec.page_count = static_cast<int>(table.pages.size());
  // A row's place in the table becomes its field number, the one that the pages, the rules and the
  // names in db::field use.
  for (int i = 0; i < spec.field_count; ++i) {
    const FieldRow& row = table.fields[i];
    spec.fields[i] = {std::string(row.label),   row.type, row.offset, row.length,
                      std::string(row.picture), row.width};
  }
  for (int p = 0; p < spec.page_count; ++p) {
    const auto& positions = table.pages[p];
    // Slot 0 holds the number of entries and entry k goes to slot k + 1. CHARTER's page becomes
    // {9, 0, 0}, then {0, 6, 10}, up to {21, 18, 8} in slot 9. Braces allow no narrowing, hence
    // the cast.
    spec.pages[p][0] = {static_cast<int>(positions.size()), 0, 0};
    for (std::size_t k = 0; k < positions.size(); ++k) {
      spec.pages[p][k + 1] = {positions[k].field, positions[k].row, positions[k].col};
    }
  }
  // Stored like the pages, with the count in slot 0 and the rules from slot 1; a file without
  // rules has four zeros here.
  spec.rules[0] = {spec.rule_count, 0, 0, 0};
  for (int i = 0; i < spec.rule_count; ++i) {
    const RuleRow& rule = table.rules[i];
    // TEAMS gets {8, 5, 7, 7} in slot 1 and {9, 5, 4, 8} in slot 2; keeping the table's order
    // keeps GAMES ahead of PCT.
    spec.rules[i + 1] = {rule.target, rule.first, rule.operation, rule.second};
  }
  return spec;
}

}  // namespace db
