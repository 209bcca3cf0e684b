#!/usr/bin/env bash
# The Windows programs under wine, in a tmux pane of 80x25: kestrel-sample.exe makes a
# sample set, kestrel.exe shows its main menu (cells and colours) and reindexes all
# files. With a Unix build given, the sample set and the reindexed files must be
# byte for byte those of the Unix programs.
#
#   wine_screen_test.sh WINDOWS_BUILD_DIR [UNIX_BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/wine_helpers.sh"
wine_setup "$@"

# Reindexes all files from the main menu and waits until the log says it is done.
reindex() {
  local pane=$1 dir=$2
  wait_for "$pane" "Leagues: 6"
  keys "$pane" Enter
  wait_for "$pane" "Reindex All Files"
  keys "$pane" Enter
  wait_for_file "$dir/KESTREL.LOG" "reindexed SPONSORS"
}

data_files() { (cd "$1" && ls ./*.DBR ./*.DBI ./*.DEL ./KS.INI ./KESTREL.DAT); }

wine "$win/kestrel-sample.exe" "$work/win" >/dev/null

start win "$work/win" wine "$win/kestrel.exe"
wait_for main:win "DataDir:.\\"
# The menu bar: the chosen item black on brown, the hot letters yellow, box lines drawn.
grep -qF $'\e[30m\e[43m Reindex ' "$work/colours" || fail "the chosen menu item is not black on brown"
grep -qF $'\e[93mG' "$work/colours" || fail "the hot letter of GlobalEdit is not yellow"
grep -qF '╒[' "$work/screen" || fail "the box of the file counts is not drawn"
grep -qF "Leagues: 6  Teams: 40  Players: 450  Adults: 150" "$work/screen" || fail "the file counts are not shown"

reindex main:win "$work/win"

if [[ -n $unix ]]; then
  "$unix/kestrel-sample" "$work/unix" >/dev/null
  start unix "$work/unix" "$unix/kestrel"
  reindex main:unix "$work/unix"
  for f in $(data_files "$work/unix"); do
    cmp -s "$work/unix/$f" "$work/win/$f" || fail "$f after the reindex differs from the Unix build's"
  done
  echo "reindexed files equal to the Unix build's: $(data_files "$work/unix" | wc -l)"
fi
echo "ok"
