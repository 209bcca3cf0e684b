# Shared by the wine end-to-end scripts (sourced): a private work folder and tmux
# server of 80x25, waits on screen texts and files, and the comparisons with the Unix
# build.
#
#   wine_setup WINDOWS_BUILD_DIR [UNIX_BUILD_DIR]   sets win, unix and work
#
# KEEP_WORK=1 in the environment keeps the work folder for a look afterwards.
wine_setup() {
  win=$(cd "$1" && pwd)
  unix=${2:+$(cd "$2" && pwd)}
  export WINEPREFIX=${WINEPREFIX:-$win/wine-prefix} WINEDEBUG=-all
  # wine's own background programs (and the server), started by the first wine call
  # when no server runs, keep the descriptors that call had for as long as the server
  # runs: no wine call here may have this script's own output (ctest would wait for
  # it), each writes to files of its own or to its tmux pane.
  work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-wine.XXXXXX")
  sock=$work/tmux.sock
  trap wine_cleanup EXIT
  printf 'set -g default-terminal tmux-256color\nset -g status off\nset -g escape-time 10\n' \
    >"$work/tmux.conf"
}

wine_cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  if [[ -n ${KEEP_WORK:-} ]]; then
    echo "kept $work" >&2
  else
    rm -rf "$work"
  fi
}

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

# Makes a sample set with the kestrel-sample.exe given.
make_sample() {
  local program=$1 dir=$2
  wine "$program" "$dir" >"$work/sample.log" 2>&1 || fail "$program: $(cat "$work/sample.log")"
}

# Starts a program in its own window of the private tmux server; when it ends, its
# exit status goes to $work/NAME.status.
start() {
  local name=$1 dir=$2
  shift 2
  local line
  printf -v line '%q ' "$@"
  line+="; echo \$? >$(printf %q "$work/$name.status"); sleep 60"
  if tmux -S "$sock" has-session 2>/dev/null; then
    tmux -S "$sock" new-window -d -n "$name" -c "$dir" "$line"
  else
    tmux -S "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -s main -n "$name" -c "$dir" "$line"
  fi
}

# Types keys (tmux key names) into the pane.
keys() {
  local pane=$1
  shift
  tmux -S "$sock" send-keys -t "$pane" "$@"
}

# Waits until the program of the window has ended, and checks its exit status.
wait_for_exit() {
  local name=$1 expected=${2:-0}
  wait_for_file "$work/$name.status" ""
  [[ $(<"$work/$name.status") == "$expected" ]] ||
    fail "$name ended with status $(<"$work/$name.status"), not $expected"
}

# Quits kestrel from its main menu (Quit, Quit to DOS) and checks that it ended well.
quit_kestrel() {
  local name=$1
  keys "main:$name" Q
  wait_for "main:$name" "Quit to DOS"
  keys "main:$name" Q
  wait_for_exit "$name"
}

# Reindexes all files from the main menu of the window's kestrel, waits until the log
# says it is done, and quits.
reindex() {
  local name=$1 dir=$2
  wait_for "main:$name" "Leagues: 6"
  keys "main:$name" Enter
  wait_for "main:$name" "Reindex All Files"
  keys "main:$name" Enter
  wait_for_file "$dir/KESTREL.LOG" "reindexed SPONSORS"
  quit_kestrel "$name"
}

# The files below a folder, one a line as "MASKED<tab>PATH": the relative path with
# the time stamps of the backup folders' names masked, then the path itself; sorted
# by the masked path.
tree_of() {
  (cd "$1" && find . -type f | while read -r f; do printf '%s\t%s\n' "$(mask_stamps <<<"$f")" "$f"; done) |
    LC_ALL=C sort
}

# Date and time stamps ("2026-12-25 05:41:03", "20261225_054103") as "STAMP".
mask_stamps() {
  sed -E -e 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}/STAMP/g' \
    -e 's/[0-9]{8}_[0-9]{6}/STAMP/g'
}

# Every file the two folders hold must be the same, byte for byte, under the same
# names; the change log and the backups' manifests only with their time stamps masked
# (they say when the job ran), the folder's lock file by its holder line (the first:
# what follows it is left over from a longer line before, and its length follows the
# process numbers) with the process number masked.
# Prints the number of files compared.
same_folders() {
  local a=$1 b=$2 what=$3
  diff <(tree_of "$a" | cut -f1) <(tree_of "$b" | cut -f1) >&2 ||
    fail "$what: the two folders hold other files"
  local name fa fb
  while IFS=$'\t' read -r name fa && IFS=$'\t' read -r name fb; do
    if [[ $name == ./KESTREL.LOG || $name == ./BACKUP/*/MANIFEST ]]; then
      diff <(mask_stamps <"$a/$fa") <(mask_stamps <"$b/$fb") >&2 ||
        fail "$what: $name differs beyond its time stamps"
    elif [[ $name == ./KESTREL.LCK ]]; then
      diff <(head -n 1 "$a/$fa" | sed -E 's/^[0-9]+ /PID /') \
        <(head -n 1 "$b/$fb" | sed -E 's/^[0-9]+ /PID /') >&2 ||
        fail "$what: $name differs beyond its process number"
    else
      cmp "$a/$fa" "$b/$fb" >&2 || fail "$what: $name differs"
    fi
  done < <(paste -d '\n' <(tree_of "$a") <(tree_of "$b"))
  tree_of "$a" | wc -l
}

# Players in sort order 3 (team, name, age): a letter search, three tagged by Enter,
# field 68 (DUES) to 45.5, manual; returns at the first record's question.
start_players_dues_edit() {
  local pane=$1
  keys "$pane" G P
  wait_for "$pane" "W A R N I N G !!!"
  keys "$pane" Enter
  wait_for "$pane" "SELECT RECORD SORT"
  keys "$pane" 3  # the only order whose first character is 3: chosen at once
  wait_for "$pane" "[S:LEAGUE  :TEAM NAME :  LAST, FIRST - PLAYER   :AG]"
  keys "$pane" H Enter Enter Enter
  wait_for "$pane" "Marked=    3"
  keys "$pane" F9
  wait_for "$pane" "Print List of FIELD'S"
  keys "$pane" N Enter
  wait_for "$pane" "Which FIELD to GLOBAL CHANGE"
  keys "$pane" 6 8 Enter
  wait_for "$pane" "You have selected the \`DUES"
  keys "$pane" 4 5 . 5 Enter
  wait_for "$pane" "Auto or Manual"
  keys "$pane" M Enter
}
