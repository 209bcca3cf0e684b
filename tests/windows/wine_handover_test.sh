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
win=$(cd "$1" && pwd)
standin=$2
export WINEPREFIX=${WINEPREFIX:-$win/wine-prefix} WINEDEBUG=-all

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-handover.XXXXXX")
sock=$work/tmux.sock
set_dir=$work/set
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g default-terminal tmux-256color\nset -g status off\nset -g escape-time 10\n' >"$work/tmux.conf"

fail() {
  echo "FAIL: $*" >&2
  [[ -f $work/screen ]] && cat "$work/screen" >&2
  [[ -f $set_dir/RECEIVED.TXT ]] && cat "$set_dir/RECEIVED.TXT" >&2
  exit 1
}

# Runs kestrel.exe in the sample set in a window of its own; its exit status goes
# into $work/NAME.status, its error output into $work/NAME.err.
start_kestrel() {
  local name=$1
  local line="wine $(printf %q "$win/kestrel.exe") 2>$(printf %q "$work/$name.err");"
  line+=" echo \$? >$(printf %q "$work/$name.status"); sleep 60"
  if tmux -S "$sock" has-session 2>/dev/null; then
    tmux -S "$sock" new-window -d -n "$name" -c "$set_dir" "$line"
  else
    tmux -S "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -s main -n "$name" \
      -c "$set_dir" "$line"
  fi
}

# Waits (up to 60 s) until the file has the text; with a pane named, the file is that
# pane's screen.
wait_for() {
  local file=$1 text=$2 pane=${3:-}
  for _ in $(seq 600); do
    [[ -n $pane ]] && tmux -S "$sock" capture-pane -p -t "$pane" >"$file"
    [[ -f $file ]] && grep -qF -- "$text" "$file" && return 0
    sleep 0.1
  done
  fail "no '$text' in $file"
}

status_of() {
  wait_for "$work/$1.status" ""
  cat "$work/$1.status"
}

# A second copy on the folder is refused while the lock is held.
expect_refused_by() {
  local name=$1 holder=$2
  start_kestrel "$name"
  [[ $(status_of "$name") == 1 ]] || fail "a second copy was not refused: $(cat "$work/$name.err")"
  grep -qF "$holder" "$work/$name.err" || fail "the refusal does not name $holder: $(cat "$work/$name.err")"
}

wine "$win/kestrel-sample.exe" "$set_dir" >/dev/null
cp "$standin" "$set_dir/HARRIER.EXE"

start_kestrel first
wait_for "$work/screen" "DataDir:.\\" main:first
tmux -S "$sock" send-keys -t main:first Q
wait_for "$work/screen" "Quit to DOS" main:first
tmux -S "$sock" send-keys -t main:first M
got=$set_dir/RECEIVED.TXT
wait_for "$got" "lock "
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
[[ $(status_of first) == 7 ]] || fail "kestrel.exe did not end with the stand-in's status"

# A program file that is no program: the start fails, the menu and the lock stay.
printf 'MZ not a program' >"$set_dir/PLOVER.EXE"
start_kestrel third
wait_for "$work/screen" "DataDir:.\\" main:third
tmux -S "$sock" send-keys -t main:third Q
wait_for "$work/screen" "Quit to DOS" main:third
tmux -S "$sock" send-keys -t main:third O
wait_for "$work/screen" "CANNOT RUN \`PLOVER.EXE'" main:third
expect_refused_by fourth "another copy of KESTREL"
tmux -S "$sock" send-keys -t main:third Enter
sleep 0.5
tmux -S "$sock" send-keys -t main:third Q
wait_for "$work/screen" "Quit to DOS" main:third
tmux -S "$sock" send-keys -t main:third Q
[[ $(status_of third) == 0 ]] || fail "kestrel.exe did not quit after the failed start"
echo "ok"
