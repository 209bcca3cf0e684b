#!/usr/bin/env bash
# The hand-over on Windows, under wine in a tmux pane of 80x25: kestrel.exe on a sample
# set hands over to a stand-in of the main program (Quit, Main Menu). The stand-in
# must get a valid state, read each record file's first record through the handle it
# inherited, and hold the folder's lock, which refuses a second kestrel.exe meanwhile;
# kestrel.exe must end with the stand-in's status. A sibling that cannot be started
# leaves kestrel.exe's menu working and its lock held.
#
#   wine_handover_test.sh WINDOWS_BUILD_DIR STANDIN_EXE
set -euo pipefail
source "$(dirname "$0")/wine_helpers.sh"
wine_setup "$1"
standin=$2
set_dir=$work/set
got=$set_dir/RECEIVED.TXT

# What the stand-in wrote goes with a failure's screen.
trap '[[ -f $got ]] && cat "$got" >&2; wine_cleanup' EXIT

# Runs kestrel.exe in the sample set in a window of its own; its error output goes
# into $work/NAME.err.
start_kestrel() {
  local name=$1
  start "$name" "$set_dir" bash -c 'wine "$0" 2>"$1"' "$win/kestrel.exe" "$work/$name.err"
}

# A second copy on the folder is refused while the lock is held.
expect_refused_by() {
  local name=$1 holder=$2
  start_kestrel "$name"
  wait_for_exit "$name" 1
  grep -qF "$holder" "$work/$name.err" || fail "the refusal does not name $holder: $(cat "$work/$name.err")"
}

make_sample "$win/kestrel-sample.exe" "$set_dir"
cp "$standin" "$set_dir/HARRIER.EXE"

start_kestrel first
wait_for main:first "DataDir:.\\"
keys main:first Q
wait_for main:first "Quit to DOS"
keys main:first M
wait_for_file "$got" "lock "
[[ $(head -n 1 "$got") == valid ]] || fail "the stand-in got no valid state"
grep -qxF "lock held on the handed handle" "$got" || fail "the lock did not come with its handle"
names=(CHARTER LEAGUE TEAMS ADULTS PLAYER SPONSORS)
for c in 1 2 3 4 5 6; do
  read -r _ _ length bytes < <(grep "^channel $c " "$got") || fail "channel $c was not handed over"
  file=$set_dir/${names[c - 1]}.DBR
  expected=$(od -An -tx1 -v -N "$length" "$file" | tr -d ' \n')
  [[ -n $expected && $bytes == "$expected" ]] || fail "channel $c read other bytes than ${names[c - 1]}.DBR's first record"
done
expect_refused_by second "HARRIER (process"
touch "$set_dir/STOP.TXT"
wait_for_exit first 7

# A program file that is no program: the start fails, the menu and the lock stay.
printf 'MZ not a program' >"$set_dir/PLOVER.EXE"
start_kestrel third
wait_for main:third "DataDir:.\\"
keys main:third Q
wait_for main:third "Quit to DOS"
keys main:third O
wait_for main:third "CANNOT RUN \`PLOVER.EXE'"
expect_refused_by fourth "another copy of KESTREL"
keys main:third Enter
sleep 0.5
quit_kestrel third
echo "ok"
