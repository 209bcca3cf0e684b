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

if [[ -n $unix ]]; then
  "$unix/kestrel-sample" "$work/unix" >/dev/null
  start unix "$work/unix" "$unix/kestrel"
  reindex unix "$work/unix"
  compared=$(same_folders "$work/unix" "$work/win" "reindex")
  echo "files equal to the Unix build's after the reindex: $compared"
fi
echo "ok"
