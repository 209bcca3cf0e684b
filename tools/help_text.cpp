// KESTREL.DAT of the sample data set: what the menus and jobs do, topic by topic.
#include "help_text.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/little_endian.h"

namespace sample {
namespace {

// Builds the help file in memory from a table of topics. The table holds names and text rows; one
// pass over it makes a directory record for each topic and collects the rows as text records, and
// the parts are joined at the end. Everything is padded to the same record length, so a topic's
// text is found by record number alone. The start numbers follow from the number of topics and
// rows, so the text can be edited without adjusting offsets by hand. Rows or names that are too
// long raise an exception instead of being cut.
constexpr std::size_t kRecord = 56;
// The width of the name at the front of a directory record. The two numbers that follow it start
// at byte 20, so a reader of the file depends on this value as much as on the record length.
constexpr std::size_t kTopicName = 20;

// One help topic as written in the table. Both members view string literals, which live as long as
// the program, so nothing here owns or copies the text.
struct Topic {
  // At most kTopicName bytes; help_file_bytes throws on a longer one. The longest now, REINDEX ALL
  // FILES, has 17 and is stored with three spaces after it.
  std::string_view name;
  // Each element becomes one text record, an empty one included, so adding or removing a row moves
  // the start of each later topic by one record.
  std::vector<std::string_view> lines;
};

// Each line is one row of the help window: at most 56 characters.
const std::vector<Topic>& topics() {
  // clang-format off
  static const std::vector<Topic> kTopics = {
      {"KESTREL", {
          "KESTREL is the global edit and maintenance utility",
          "of the league programs. It works on whole files at",
          "once: it reindexes all files, changes one field in",
          "many records, recalculates league ages, sets fees",
          "from an age-group schedule and clears season figures.",
          "",
          "Choose a job from the menu bar on row 2. The status",
          "line on row 24 shows the record counts and the data",
          "directory. Every job returns to the main menu.",
          "",
          "Before a job writes, KESTREL copies the files it may",
          "change into the BACKUP folder and logs every record",
          "it changes in KESTREL.LOG: see BACKUPS, CHANGE LOG."}},
      {"MAIN MENU", {
          "The menu bar has three menus:",
          "",
          "  Reindex     - Reindex All Files",
          "  GlobalEdit  - the player jobs and the global edit",
          "                of Players, Adults, Teams, Leagues",
          "                and Sponsors",
          "  Quit        - Main Menu, Other/Utilities Menu and",
          "                Quit to DOS",
          "",
          "Move with the arrow keys or the mouse; Enter or a",
          "left click opens a menu or runs the item. A capital",
          "letter runs the first title or item beginning with",
          "it. F1 opens this help at the topic last viewed.",
          "Esc on the bar only beeps: leave with the Quit menu."}},
      {"REINDEX ALL FILES", {
          "Rebuilds the index file (.DBI) and the deleted-record",
          "list (.DEL) of the LEAGUE, TEAMS, ADULTS, PLAYER and",
          "SPONSORS files from their record files (.DBR).",
          "An index or list that is missing or cut short is",
          "made anew; the log KESTREL.LOG says which.",
          "",
          "One line per file shows the record being indexed and",
          "then the number of deleted records found. Records",
          "that begin with *D, or are blank, are deleted: they",
          "stay in the record file but are left out of the",
          "index.",
          "",
          "The new record counts are saved in the charter record.",
          "Reindex after another program has added or deleted",
          "records, or when a list looks wrong."}},
      {"GLOBAL EDIT", {
          "GLOBAL EDIT sets one field to one new value in every",
          "record you select, in four steps:",
          "",
          " 1. Players and Adults: pick a sort order.",
          " 2. Tag the records to change, then press F9.",
          " 3. Type the number of the field to change, then its",
          "    new value. You may first print the field list.",
          " 4. Choose A for AUTO CHANGE or M for MANUAL CHANGE.",
          "",
          "AUTO CHANGE is fast and changes every tagged record.",
          "MANUAL CHANGE shows each record and asks Y or N",
          "before it changes it; Esc stops.",
          "",
          "When the new value is a number, games, winning",
          "percentage and amount owed are recalculated in",
          "every record that is changed.",
          "",
          "When the field is part of the file's index, such as",
          "a player's NAME, LEAGUE or TEAM, the file's index is",
          "rebuilt after the change as Reindex All Files does,",
          "and the last screen says so."}},
      {"SORT ORDER", {
          "Players and adults can be listed in several orders,",
          "such as NAME - TEAM - AGE or TEAM - NAME - AGE.",
          "Pick one with the arrow keys and Enter, or type its",
          "number. Esc goes back to the main menu.",
          "",
          "Records are grouped by status first, then ordered by",
          "the fields of the order you chose. The order is used",
          "for this global edit only; the index file on disk",
          "keeps the order that Reindex All Files builds."}},
      {"TAGGING RECORDS", {
          "The list shows one line per record. Tag the records",
          "to change:",
          "",
          "  Enter      tags or untags the highlighted line;",
          "             Space does the same",
          "  F10        tag mode on or off: while it is on,",
          "             each line you move over is tagged,",
          "             or untagged when it was tagged",
          "  Alt-F10    tags all lines; again, untags all",
          "  A to Z     players and adults: jumps to the next",
          "             group of names with that capital",
          "  PgUp PgDn Home End  move through the list",
          "  F3         tags by condition: see below",
          "  F9         done: go on with the tagged records",
          "  Esc        leaves without changing anything",
          "",
          "The line below the list shows how many records are",
          "marked.",
          "",
          "F3 asks for a condition: a field by its number (F2",
          "shows the list of the fields), a comparison: = <> <",
          "> <= >= or CONTAINS (texts only), and a value. Every",
          "record of the list that meets it is tagged as well;",
          "a message says how many more were tagged. Texts",
          "compare as shown, without trailing blanks; CONTAINS",
          "ignores case. Numbers compare as shown on the form,",
          "dates as dates; an empty date is neither before nor",
          "after a date. Example: 21 = MINORS tags every player",
          "of the MINORS. Esc gives the condition up."}},
      {"FIELD LIST", {
          "Before you choose the field to change you may print",
          "the file's field list: every field number with its",
          "name and length, on the printer.",
          "",
          "When the printer is not ready the screen says so;",
          "correct it and press a key, or press Esc to give up",
          "the printout: the list is then shown on the screen.",
          "At \"Which FIELD to GLOBAL CHANGE\" F2 shows it too.",
          "PgUp PgDn Home End page through it; Esc closes it."}},
      {"LEAGUE AGES", {
          "Recalc Player League Ages works out every player's",
          "league age from the date of birth and the charter's",
          "age cut-off date: the age in whole years on that day.",
          "",
          "Only the records whose league age changes are",
          "written; the job shows how many changed. Players",
          "without a date of birth, or born after the cut-off",
          "date, are left alone. After the count, any key but",
          "Esc reindexes the files, because the league age is",
          "part of the player index."}},
      {"FEES DUE", {
          "Change Player FEES due sets the fees due (DUES) of",
          "every player from a schedule of up to three age",
          "groups: a first and last league age and a fee each.",
          "",
          "Players whose league age falls into a group get its",
          "fee, and their amount owed is recalculated as fees",
          "due less amount paid. Players outside every group",
          "keep their fees. The amount paid is not changed."}},
      {"ZERO OUT JOBS", {
          "Three end-of-season jobs clear a group of fields in",
          "every player record without asking per record:",
          "",
          "  STATISTICS   the season and year-to-date figures",
          "  FUND RAISER  the fund raiser amount",
          "  PAID AMOUNT  the amount paid; the amount owed",
          "               becomes the fees due again",
          "",
          "Each job first says what it clears: any key goes",
          "on, Esc leaves. Before it clears anything, the job",
          "copies the player files into the BACKUP folder."}},
      {"QUIT MENU", {
          "  Main Menu             back to the main program",
          "  Other/Utilities Menu  to the utilities program",
          "  Quit to DOS           saves the record counts in",
          "                        the charter record and ends",
          "",
          "The record files stay open for the program you go",
          "to. REMEMBER TO BACKUP YOUR DATA FILES OFTEN!",
          "Below it, Quit names the backups this run made:",
          "how many, their BACKUP folder, and the",
          "kestrel-restore command that puts one back."}},
      {"KEYS AND MOUSE", {
          "  F1           this help, at the topic last viewed",
          "  Esc          leave the prompt or job: main menu",
          "  Enter        accept; a left click does the same",
          "  right click  the same as Esc",
          "  Ctrl-Z       suspend KESTREL (Unix); fg resumes",
          "",
          "In a field you type in:",
          "  Ins          insert or overwrite",
          "  Del  Bksp    delete a character",
          "  Home End     start or end of the field",
          "  Ctrl-End     clear to the end of the field",
          "",
          "Answers are capital letters: Y, N, A, M."}},
      {"DATA FILES", {
          "Each file has three parts in the data directory:",
          "",
          "  name.DBR  the records, one after another",
          "  name.DBI  the index, sorted by Reindex",
          "  name.DEL  the list of deleted records",
          "",
          "The files are CHARTER, LEAGUE, TEAMS, ADULTS, PLAYER",
          "and SPONSORS. The charter record holds the record",
          "counts of all files and the age cut-off date.",
          "KS.INI names the data directory and the colours."}},
      {"BACKUPS", {
          "Before a job writes anything (a global edit, each",
          "player job, Reindex All Files), KESTREL copies every",
          "file it may change into a new folder of BACKUP in",
          "the data directory, named by date, time and job:",
          "",
          "  20240612_193005_global-edit-PLAYER",
          "",
          "Its MANIFEST lists each file's size and checksum.",
          "The copy is complete before the first record is",
          "written; the newest 20 backups are kept. A job that",
          "writes nothing makes none. When the copy cannot be",
          "made, a message says why and the job changes",
          "nothing. kestrel-restore puts a backup back."}},
      {"CHANGE LOG", {
          "Every record a job changes adds one line to",
          "KESTREL.LOG in the data directory: the date and",
          "time, the job, the file, the record number as the",
          "screens show it, and each changed field with its",
          "old and new value.",
          "",
          "A job's first line names its backup. A job that",
          "ends early ends with a line saying after which",
          "record. The log is only ever added to; when it",
          "cannot be written, KESTREL says so once per job",
          "and goes on."}},
      {"KESTREL-RESTORE", {
          "kestrel-restore puts a backup back. Leave KESTREL",
          "and run it at the command prompt, with DIR the data",
          "directory:",
          "",
          "  kestrel-restore DIR     lists the backups: number,",
          "                          date, job and files",
          "  kestrel-restore DIR 3   restores backup 3 after",
          "                          asking y",
          "",
          "A backup may be named by its folder too. The files",
          "as they are now are backed up first, so a restore",
          "can be undone. A damaged backup is refused, and",
          "nothing is restored while KESTREL runs on the",
          "folder. A restore cut short is finished by the next",
          "kestrel-restore or the next start of KESTREL."}},
      {"KESTREL-CHECK", {
          "kestrel-check says whether a data directory is",
          "sound and what mends each problem; it only reads:",
          "",
          "  kestrel-check DIR          the report as text",
          "  kestrel-check --json DIR   the same as JSON",
          "",
          "It checks that the files are there and of their",
          "size, the record counts of the charter record,",
          "every index and deleted-record list against the",
          "records, and the records' dates, numbers and league",
          "ages. Reindex All Files mends most problems; for",
          "others the report says which backup to restore or",
          "which record to edit. Run it on a folder copied",
          "from another computer or after a job was cut short."}},
  };
  // clang-format on
  return kTopics;
}

// Makes one full record from text or from packed numbers. The view carries its length, so zero
// bytes inside a number are kept and do not end the text. The limit counts bytes, so a letter
// outside ASCII in UTF-8 would use up more than one of the 56.
std::string record_of(std::string_view text) {
  // The check has to come before the resize, which would otherwise cut the end of the row without
  // a word. kestrel-help-file does not catch the exception and asks for the bytes before it opens
  // its output, so a row that is too long stops it with an existing file untouched.
  if (text.size() > kRecord) throw std::logic_error("help line too long: " + std::string(text));
  std::string out(text);
  // Fills with spaces, not zero bytes. An empty row thus becomes 56 spaces, which keeps its place
  // in the text as a blank line.
  out.resize(kRecord, ' ');
  return out;
}

}  // namespace

// Header, directory (with a blank record after the last topic), then the lines.
std::string help_file_bytes() {
  // The table is built on the first call and lives until the program ends, so holding a reference
  // to it is enough.
  const auto& list = topics();
  // The header is record 0 and starts with the number of topics, 17 at present; the blank
  // directory record is not counted in it. The rest of the record is spaces.
  std::string out = record_of(base::le16(list.size()));
  // Counts records from 0: one header, one directory record per topic and the blank one come
  // before the text. With 17 topics the header is record 0, the directory records 1 to 17 and the
  // blank one 18, so the text starts at record 19, byte 19 * 56 = 1064. A new topic moves this up
  // by one without further change.
  std::size_t first = list.size() + 2;  // buffer record of the first text line
  // The rows are collected apart from the directory because the directory has to be complete
  // before the first row can follow it in the file.
  std::string lines;
  // Directory records and text rows are added in the same table order. The start numbers are right
  // only as long as both keep to it.
  for (const Topic& t : list) {
    // record_of would not notice a long name, since name and numbers together may still fit into
    // 56 bytes. The resize below would then cut the name short.
    if (t.name.size() > kTopicName) throw std::logic_error("help topic name too long");
    std::string name(t.name);
    // Padding to the fixed width puts the two numbers at the same place in each directory record,
    // however short the name is.
    name.resize(kTopicName, ' ');
    // The record is 20 bytes of name, the start record and a count, then spaces. The count is one
    // more than the number of rows: KESTREL has 13 rows, so its record holds 19 and 14. A reader
    // must not add this count to the start to find the next topic; MAIN MENU starts at 32, not 33.
    out += record_of(name + base::le16(first) + base::le16(t.lines.size() + 1));
    for (std::string_view line : t.lines) lines += record_of(line);
    // Moves on by the real number of rows, without the extra one in the stored count. KESTREL
    // takes records 19 to 31, MAIN MENU with its 14 rows 32 to 45, and REINDEX ALL FILES starts at
    // 46. This has to follow the directory record, which needs the topic's own start.
    first += t.lines.size();
  }
  // The blank record is one of the two that the start value adds to the number of topics. Without
  // it each start number would point one record too far.
  out += record_of("");
  // The text must come straight after the blank record, because the start numbers were worked out
  // for that order. The result is always a whole number of records.
  return out + lines;
}

}  // namespace sample
