#!/usr/bin/env bash
# Ctrl-C to kestrel.exe under wine during a manual global edit of players: wine turns
# SIGINT into the console's Ctrl-C event. The job ends at its next question, the log's
# last line says why and after which record, and the program ends with
# STATUS_CONTROL_C_EXIT (its low byte, 58, as wine passes it on).
#
#   wine_interrupt_test.sh WINDOWS_BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/wine_helpers.sh"
[[ $# -eq 1 ]] || { echo "usage: wine_interrupt_test.sh WINDOWS_BUILD_DIR" >&2; exit 2; }
wine_setup "$1"

make_sample "$win/kestrel-sample.exe" "$work/sample"
start win "$work/sample" wine "$win/kestrel.exe"
pane=main:win
wait_for "$pane" "Leagues: 6  Teams: 40"
start_players_dues_edit "$pane"
wait_for "$pane" "Record:  1 of  450"
keys "$pane" Y
wait_for "$pane" "Record:  2 of  450"

# The program is the pane's shell's child.
program=$(pgrep -P "$(tmux -S "$sock" display -p -t "$pane" '#{pane_pid}')" | head -1)
[[ -n $program ]] || fail "no kestrel.exe process"
kill -INT "$program"
wait_for_exit win 58
last=$(tail -n 1 "$work/sample/KESTREL.LOG")
[[ $last == *"| global-edit-PLAYER | job cut short (the terminal was closed or the program was told to end) after PLAYER record "* ]] ||
  fail "the log does not end with the job cut short: $last"
echo "ok"
