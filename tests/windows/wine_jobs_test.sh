#!/usr/bin/env bash
# The global edit of kestrel.exe under wine, in a tmux pane of 80x25, against the same
# keys typed into the Unix kestrel on an identical copy of one sample set: an automatic
# edit of every team (WON 3: the computed GAMES and PCT follow) and a manual one of
# three players in a sort order of their own (DUES 45.50, answered Y, N, Y). Every file
# the two runs leave must be the same byte for byte: records, indexes, deleted-record
# lists, the backups; the change log and the backups' manifests with their time stamps
# masked, since they say when the job ran.
#
#   wine_jobs_test.sh WINDOWS_BUILD_DIR UNIX_BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/wine_helpers.sh"
[[ $# -eq 2 ]] || { echo "usage: wine_jobs_test.sh WINDOWS_BUILD_DIR UNIX_BUILD_DIR" >&2; exit 2; }
wine_setup "$1" "$2"

# Teams: tag all (Alt-F10), field 5 (WON) to 3, automatic.
teams_edit() {
  local pane=$1
  keys "$pane" G T
  wait_for "$pane" "W A R N I N G !!!"
  keys "$pane" Enter
  wait_for "$pane" "[IDNO:LEAGUE:TEAM NAME :"
  keys "$pane" M-F10
  wait_for "$pane" "Marked=   40"
  keys "$pane" F9
  wait_for "$pane" "Print List of FIELD'S"
  keys "$pane" N Enter
  wait_for "$pane" "Which FIELD to GLOBAL CHANGE"
  keys "$pane" 5 Enter
  wait_for "$pane" "You have selected the \`WON"
  keys "$pane" 3 Enter
  wait_for "$pane" "Auto or Manual"
  keys "$pane" A Enter
  wait_for "$pane" "Leagues: 6  Teams: 40"  # the main menu again: the pass is over
}

# The players' DUES edit, the three records answered Y, N, Y.
players_edit() {
  local pane=$1
  start_players_dues_edit "$pane"
  local i answer=(Y N Y)
  for i in 1 2 3; do
    wait_for "$pane" "Record:  $i of  450"
    wait_for "$pane" "CHANGE FIELD 68  TO \$ 45.50"
    keys "$pane" "${answer[i - 1]}"
  done
  wait_for "$pane" "Leagues: 6  Teams: 40"
}

# Both jobs in the program of one build, then Quit to DOS.
run_jobs() {
  local name=$1 dir=$2
  shift 2
  start "$name" "$dir" "$@"
  wait_for "main:$name" "Leagues: 6  Teams: 40"
  teams_edit "main:$name"
  players_edit "main:$name"
  quit_kestrel "$name"
}

make_sample "$win/kestrel-sample.exe" "$work/sample"
cp -r "$work/sample" "$work/win"
cp -r "$work/sample" "$work/unix"
run_jobs win "$work/win" wine "$win/kestrel.exe"
run_jobs unix "$work/unix" "$unix/kestrel"

# The jobs did run: every team has WON 3 (39 were written: one had 3 already), and
# the two players answered Y were written.
won=$("$unix/kestrel-export" "$work/win" TEAMS |
  python3 -c 'import csv, sys; print(" ".join(sorted({r["WON"] for r in csv.DictReader(sys.stdin)})))')
[[ $won == 3 ]] || fail "after the automatic edit the teams have WON $won, not all 3"
[[ $(grep -c '| global-edit-TEAMS | TEAMS | record .*WON: ".*" -> "3"' "$work/win/KESTREL.LOG") == 39 ]] ||
  fail "the automatic edit did not write the 39 teams whose WON was not 3"
[[ $(grep -c '| global-edit-PLAYER | PLAYER | record .*DUES: ".*" -> "$ 45.50"' \
  "$work/win/KESTREL.LOG") == 2 ]] || fail "the manual edit did not write the two players answered Y"
compared=$(same_folders "$work/unix" "$work/win" "global edit")
echo "files equal to the Unix build's after the global edits: $compared"
echo "ok"
