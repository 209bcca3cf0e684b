#!/usr/bin/env bash
# The Windows programs under wine, in a tmux pane of 80x25: kestrel-sample.exe makes a
# sample set, kestrel.exe shows its main menu (cells and colours) and reindexes all
# files. With a Unix build given, the sample set and every file the reindex leaves
# (the backup and the log too, their time stamps masked) must be byte for byte those
# of the Unix programs.
#
#   wine_screen_test.sh WINDOWS_BUILD_DIR [UNIX_BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/wine_helpers.sh"
wine_setup "$@"

make_sample "$win/kestrel-sample.exe" "$work/win"

start win "$work/win" wine "$win/kestrel.exe"
wait_for main:win "DataDir:.\\"
# The menu bar: the chosen item black on brown, the hot letters yellow, box lines drawn.
grep -qF $'\e[30m\e[43m Reindex ' "$work/colours" || fail "the chosen menu item is not black on brown"
grep -qF $'\e[93mG' "$work/colours" || fail "the hot letter of GlobalEdit is not yellow"
grep -qF '╒[' "$work/screen" || fail "the box of the file counts is not drawn"
grep -qF "Leagues: 6  Teams: 40  Players: 450  Adults: 150" "$work/screen" || fail "the file counts are not shown"

reindex win "$work/win"
# The farewell counts the reindex's backup, in the folder's Windows name, and names the
# tool with its .exe.
screen main:win
folder="Z:$work/win"
folder=${folder//\//\\}
grep -qF "THIS RUN MADE 1 BACKUP IN $folder\\BACKUP\\" "$work/screen" ||
  fail "the farewell does not count the backup"
grep -qF "TO LIST THEM OR PUT ONE BACK: kestrel-restore.exe Z:\\" "$work/screen" ||
  fail "the farewell does not name kestrel-restore.exe"

# A KS.INI naming a folder that is not there: named once, as Windows looks for it the
# same, with the hint naming kestrel.exe.
mkdir "$work/nowhere"
cp "$work/win/KS.INI" "$work/nowhere/KS.INI"
printf 'C:\\LEAGUE\\%10s' '' | dd of="$work/nowhere/KS.INI" conv=notrunc bs=1 count=20 2>/dev/null
start nowhere "$work/nowhere" wine "$win/kestrel.exe"
wait_for main:nowhere "DATA FOLDER NOT FOUND"
grep -qF "\`C:\\LEAGUE\\' IN KS.INI IS NOT THERE." "$work/screen" ||
  fail "the missing folder is not named once"
grep -qF "START kestrel.exe --data FOLDER" "$work/screen" || fail "the hint does not name kestrel.exe"
keys main:nowhere Enter
wait_for main:nowhere "PUT DISK WITH"
keys main:nowhere Enter
wait_for main:nowhere "NO CHARTER.DBR IN THE DATA FOLDER"
keys main:nowhere Enter
wait_for main:nowhere "Players: 0"
quit_kestrel nowhere

if [[ -n $unix ]]; then
  "$unix/kestrel-sample" "$work/unix" >/dev/null
  start unix "$work/unix" "$unix/kestrel"
  reindex unix "$work/unix"
  compared=$(same_folders "$work/unix" "$work/win" "reindex")
  echo "files equal to the Unix build's after the reindex: $compared"
fi
echo "ok"
