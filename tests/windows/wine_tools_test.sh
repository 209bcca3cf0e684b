#!/usr/bin/env bash
# The command-line tools of the Windows build under wine against the Unix ones, each
# on its own identical copy of one data folder: a sample set that kestrel.exe has
# reindexed (so that it holds a backup). Standard output, standard error and the exit
# status must be the same; the folders are named by the same relative path, so the
# paths in the texts are the same too. Text on the Windows standard streams ends its
# lines with CR LF (the C runtime's text mode): every line must, and the CRs are taken
# off before comparing; the CSV ends its lines with CR LF on both systems.
#
#   wine_tools_test.sh WINDOWS_BUILD_DIR UNIX_BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/wine_helpers.sh"
[[ $# -eq 2 ]] || { echo "usage: wine_tools_test.sh WINDOWS_BUILD_DIR UNIX_BUILD_DIR" >&2; exit 2; }
wine_setup "$1" "$2"

# A Windows text as Unix text; fails unless every line ends with CR LF.
unix_text() {
  local file=$1 lines crs
  lines=$(tr -cd '\n' <"$file" | wc -c)
  crs=$(tr -cd '\r' <"$file" | wc -c)
  [[ $lines == "$crs" && $(grep -c $'\r$' "$file") == "$lines" ]] ||
    fail "$file: not every line ends with CR LF ($lines lines, $crs CRs)"
  tr -d '\r' <"$file"
}

# The path of a copy's data folder as each system names it: the Unix path, and the
# Windows one through wine's drive Z: (the root of the Unix files).
unix_dir() { echo "$work/unix/data"; }
win_dir() { local d="Z:$work/win/data"; echo "${d//\//\\}"; }

# A Windows text with its paths and commands as Unix names them: "\" as "/", the tools
# without ".exe".
as_unix_names() { sed -e 's|\\|/|g' -e 's|\(kestrel-[a-z]*\)\.exe|\1|g' "$1"; }

# Fails when a path in a Windows text mixes in a "/" (data/, BACKUP/, @DIR@/).
no_mixed_paths() {
  ! grep -qE '(data|BACKUP|@DIR@)/' "$1" || fail "$1: a path with / on Windows: $(cat "$1")"
}

# A text with the folder's path (as given) shown as @DIR@.
unplace() {
  local dir=$1 text
  text=$(cat)
  printf '%s\n' "${text//"$dir"/@DIR@}"
}

# Runs one tool with the same arguments and standard input in both copies, in
# $work/unix and $work/win (the folder is data/ in both; an argument @DIR@ is the
# folder's full path as the system names it, shown as @DIR@ again in what the tool
# says: the one place where the two may differ), and compares what they say; with
# --stamps, the time stamps in it masked (a backup made now is named by the time).
#   both [--stamps] NAME STDIN TOOL ARGS...   (STDIN: a text, "" for none)
both() {
  local filter=cat
  [[ $1 == --stamps ]] && { filter=mask_stamps; shift; }
  local name=$1 input=$2 tool=$3 u=$work/out/$1.unix w=$work/out/$1.win status_u status_w
  shift 3
  local ud wd
  ud=$(unix_dir) wd=$(win_dir)
  status_u=0 status_w=0
  (cd "$work/unix" && printf '%s' "$input" | "$unix/$tool" "${@//@DIR@/$ud}" >"$u.out" 2>"$u.err") ||
    status_u=$?
  (cd "$work/win" && printf '%s' "$input" | wine "$win/$tool.exe" "${@//@DIR@/$wd}" >"$w.out" 2>"$w.err") ||
    status_w=$?
  [[ $status_u == "$status_w" ]] ||
    fail "$name: exit status $status_w on Windows, $status_u on Unix; Windows said: $(cat "$w.out" "$w.err")"
  echo "$status_u" >"$u.status"
  if [[ $tool == kestrel-export ]]; then
    cmp "$u.out" "$w.out" >&2 || fail "$name: the CSV differs"
  else
    unix_text "$w.out" | unplace "$wd" >"$w.shown"
    no_mixed_paths "$w.shown"
    diff <(unplace "$ud" <"$u.out" | $filter) <(as_unix_names "$w.shown" | $filter) >&2 ||
      fail "$name: standard output differs"
  fi
  unix_text "$w.err" | unplace "$wd" >"$w.err.shown"
  no_mixed_paths "$w.err.shown"
  diff <(unplace "$ud" <"$u.err" | $filter) <(as_unix_names "$w.err.shown" | $filter) >&2 ||
    fail "$name: standard error differs"
  unplace "$ud" <"$u.out" >"$u.shown"
}

expect_status() {
  local name=$1 expected=$2
  [[ $(<"$work/out/$name.unix.status") == "$expected" ]] ||
    fail "$name: exit status $(<"$work/out/$name.unix.status"), not $expected"
}

expect_text() {
  local name=$1 text=$2
  grep -qF -- "$text" "$work/out/$name.unix.shown" "$work/out/$name.unix.err" ||
    fail "$name: no '$text' in what it said"
}

# What the Windows tool said, with its own separators and names.
expect_windows_text() {
  local name=$1 text=$2
  grep -sqF -- "$text" "$work/out/$name.win.shown" "$work/out/$name.win.err.shown" ||
    fail "$name: no '$text' in what the Windows tool said"
}

# The sample set reindexed by kestrel.exe (a backup of the reindex in BACKUP/), then
# the same bytes in two folders.
mkdir -p "$work/out" "$work/unix" "$work/win"
make_sample "$win/kestrel-sample.exe" "$work/sample"
cp -r "$work/sample" "$work/reindexed"
start reindex "$work/reindexed" wine "$win/kestrel.exe"
reindex reindex "$work/reindexed"
cp -r "$work/reindexed" "$work/unix/data"
cp -r "$work/reindexed" "$work/win/data"

# kestrel-export: a file to standard output and one to a named file; a wrong name.
both export-teams "" kestrel-export data TEAMS
expect_status export-teams 0
expect_text export-teams "RECORD,IDNO,NAME,LEAGUE,SPONSOR,COLOR,WON,"
both export-players-file "" kestrel-export data PLAYER players.csv
cmp "$work/unix/players.csv" "$work/win/players.csv" >&2 || fail "the CSV of PLAYER differs"
[[ $(wc -l <"$work/unix/players.csv") -gt 450 ]] || fail "the CSV of PLAYER does not hold the 450 players"
both export-unknown "" kestrel-export data REFEREES
expect_status export-unknown 2

# kestrel-import, in copies of their own (import/) that the checks and restores below do
# not see: a sheet of the teams with two cells changed, as a spreadsheet writes it back
# (a byte-order mark, LF line ends), shown, then applied; the same sheet with a column
# that is no field refused. The folders must then be the same on both systems, and a
# second import finds nothing to change.
cp -r "$work/reindexed" "$work/unix/import"
cp -r "$work/reindexed" "$work/win/import"
"$unix/kestrel-export" "$work/unix/import" TEAMS | python3 -c '
import csv, sys
rows = list(csv.reader(sys.stdin))
head = rows[0]
rows[1][head.index("WON")] = "9"
rows[2][head.index("PH (2)")] = "555-0000"
for name, extra in (("sheet.csv", []), ("bad.csv", ["SHOE"])):
    for folder in sys.argv[1:]:
        with open(folder + "/" + name, "w", newline="", encoding="utf-8-sig") as out:
            writer = csv.writer(out, lineterminator="\n")
            writer.writerows([rows[0] + extra] + [row + ["1"] * len(extra) for row in rows[1:]])
' "$work/unix" "$work/win"
both import-preview "" kestrel-import import TEAMS sheet.csv
expect_status import-preview 0
expect_text import-preview "TEAMS record 1 WON: "
expect_text import-preview "nothing written"
both import-unknown-column "" kestrel-import import TEAMS bad.csv --apply
expect_status import-unknown-column 1
expect_text import-unknown-column 'column "SHOE" is no field of TEAMS'
both --stamps import-apply "" kestrel-import import TEAMS sheet.csv --apply
expect_status import-apply 0
expect_text import-apply "TEAMS record 2 PH (2): "
expect_text import-apply "applied; the files as they were are in import/BACKUP/"
both import-again "" kestrel-import import TEAMS sheet.csv --apply
expect_status import-again 0
expect_text import-again "nothing to change"
compared=$(same_folders "$work/unix/import" "$work/win/import" "import")
echo "files equal to the Unix tools' after the import: $compared"

# kestrel-rename, in copies of their own (rename/): a team's rename shown, refused for
# a new name that is another team's, then applied; the folders must then be the same.
cp -r "$work/reindexed" "$work/unix/rename"
cp -r "$work/reindexed" "$work/win/rename"
both rename-preview "" kestrel-rename rename team HAWKS BLUEHAWKS
expect_status rename-preview 0
expect_text rename-preview 'PLAYER record 59 TEAM: "HAWKS" -> "BLUEHAWKS"'
expect_text rename-preview "nothing written"
both rename-taken "" kestrel-rename rename team HAWKS EAGLES --apply
expect_status rename-taken 1
expect_text rename-taken '"EAGLES" names another team already'
both --stamps rename-apply "" kestrel-rename rename team HAWKS BLUEHAWKS --apply
expect_status rename-apply 0
expect_text rename-apply "applied; the files as they were are in rename/BACKUP/"
compared=$(same_folders "$work/unix/rename" "$work/win/rename" "rename")
echo "files equal to the Unix tools' after the rename: $compared"
# kestrel-season, in copies of their own (season/): a cut-off that is no date, the
# preview, the rollover, then its archive restored (the third backup: the reindex's,
# the plan's, the archive, in the order of their names), which gives back the folder
# as it was before.
cp -r "$work/reindexed" "$work/unix/season"
cp -r "$work/reindexed" "$work/win/season"
both season-no-date "" kestrel-season season --cut-off 02/30/97 --apply
expect_status season-no-date 2
expect_text season-no-date "not a calendar date"
both season-preview "" kestrel-season season --cut-off 07/31/97
expect_status season-preview 0
expect_text season-preview "nothing written"
both --stamps season-apply "" kestrel-season season --cut-off 07/31/97 --apply
expect_status season-apply 0
expect_text season-apply "players: 450, league ages changed: 450"
expect_windows_text season-apply "season archive: season\\BACKUP\\"
compared=$(same_folders "$work/unix/season" "$work/win/season" "season")
echo "files equal to the Unix tools' after the rollover: $compared"
both --stamps season-restore "" kestrel-restore --yes season 3
expect_status season-restore 0
expect_text season-restore "season-1996-end"
for f in $(cd "$work/reindexed" && ls | grep -E '\.(DBR|DBI|DEL)$'); do
  cmp "$work/reindexed/$f" "$work/win/season/$f" >&2 || fail "$f is not as it was before the rollover after the archive's restore"
done

# kestrel-check on the sound folder, then with the teams' index cut short, then with
# the charter cut too: its remedy names the reindex's backup, read from BACKUP/.
both check-sound "" kestrel-check data
expect_status check-sound 0
expect_text check-sound "sound: no problems found"
both check-sound-json "" kestrel-check --json data
expect_status check-sound-json 0
truncate -s 3000 "$work/unix/data/TEAMS.DBI" "$work/win/data/TEAMS.DBI"
both check-cut "" kestrel-check data
expect_status check-cut 1
expect_text check-cut "TEAMS.DBI: the index file holds 3000 bytes"
both check-cut-json "" kestrel-check --json data
expect_status check-cut-json 1
expect_text check-cut-json '"sound": false'
truncate -s 100 "$work/unix/data/CHARTER.DBR" "$work/win/data/CHARTER.DBR"
both check-charter "" kestrel-check data
expect_status check-charter 1
expect_text check-charter "with: kestrel-restore data $(ls "$work/reindexed/BACKUP")"
expect_windows_text check-charter "with: kestrel-restore.exe data $(ls "$work/reindexed/BACKUP")"
# The same with the folder's full path, a Windows one with its drive on Windows.
both check-charter-full-path "" kestrel-check @DIR@
expect_status check-charter-full-path 1
expect_text check-charter-full-path "with: kestrel-restore @DIR@ $(ls "$work/reindexed/BACKUP")"
both check-no-folder "" kestrel-check nowhere
expect_status check-no-folder 2

# kestrel-restore: the list, a restore declined, then the reindex's backup restored
# (the folder named by its full path), which puts back the files as the sample made
# them and keeps the cut files in a new backup (before-restore).
both restore-list "" kestrel-restore data
expect_status restore-list 0
expect_text restore-list "reindex"
both restore-declined "n
" kestrel-restore @DIR@ 1
expect_status restore-declined 1
expect_text restore-declined "nothing restored"
both restore-unknown "" kestrel-restore data 9
expect_status restore-unknown 1
expect_windows_text restore-unknown "no backup 9 in data\\BACKUP"
both export-no-folder "" kestrel-export @DIR@/nowhere TEAMS
expect_windows_text export-no-folder "cannot open @DIR@\\nowhere\\TEAMS.DBR"
both --stamps restore-one "y
" kestrel-restore @DIR@ 1
expect_status restore-one 0
expect_text restore-one "restored 11 files"
both --stamps restore-list-after "" kestrel-restore data
expect_text restore-list-after "before-restore"
for f in $(cd "$work/sample" && ls); do
  cmp "$work/sample/$f" "$work/win/data/$f" >&2 || fail "$f is not as the sample made it after the restore"
done
compared=$(same_folders "$work/unix/data" "$work/win/data" "restore")
echo "files equal to the Unix tools' after the restore: $compared"
echo "ok"
