#!/usr/bin/env bash
# The Windows programs under wine, in a tmux pane of 80x25: kestrel-sample.exe makes a
# sample set, kestrel.exe shows its main menu (cells and colours) and reindexes all
# files. With a Unix build given, the sample set and the reindexed files must be
# byte for byte those of the Unix programs.
#
#   wine_screen_test.sh WINDOWS_BUILD_DIR [UNIX_BUILD_DIR]
set -euo pipefail
win=$(cd "$1" && pwd)
unix=${2:+$(cd "$2" && pwd)}
export WINEPREFIX=${WINEPREFIX:-$win/wine-prefix} WINEDEBUG=-all

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-wine.XXXXXX")
sock=$work/tmux.sock
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g default-terminal tmux-256color\nset -g status off\nset -g escape-time 10\n' >"$work/tmux.conf"

fail() {
  echo "FAIL: $*" >&2
  [[ -f $work/screen ]] && cat "$work/screen" >&2
  exit 1
}

# The pane's screen as text, and with its colours.
screen() {
  tmux -S "$sock" capture-pane -p -t "$1" >"$work/screen"
  tmux -S "$sock" capture-pane -p -e -t "$1" >"$work/colours"
}

# Waits (up to 60 s) until the pane's screen has the text.
wait_for() {
  local pane=$1 text=$2
  for _ in $(seq 600); do
    screen "$pane"
    grep -qF -- "$text" "$work/screen" && return 0
    sleep 0.1
  done
  fail "no '$text' on the screen of $pane"
}

# Waits (up to 60 s) until the file has the text.
wait_for_file() {
  local file=$1 text=$2
  for _ in $(seq 600); do
    [[ -f $file ]] && grep -qF -- "$text" "$file" && return 0
    sleep 0.1
  done
  fail "no '$text' in $file"
}

# Starts a program in its own window of the private tmux server.
start() {
  local name=$1 dir=$2
  shift 2
  local line
  printf -v line '%q ' "$@"
  if tmux -S "$sock" has-session 2>/dev/null; then
    tmux -S "$sock" new-window -d -n "$name" -c "$dir" "$line; sleep 60"
  else
    tmux -S "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -s main -n "$name" -c "$dir" "$line; sleep 60"
  fi
}

# Reindexes all files from the main menu and waits until the log says it is done.
reindex() {
  local pane=$1 dir=$2
  wait_for "$pane" "Leagues: 6"
  tmux -S "$sock" send-keys -t "$pane" Enter
  wait_for "$pane" "Reindex All Files"
  tmux -S "$sock" send-keys -t "$pane" Enter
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
