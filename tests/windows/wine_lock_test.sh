#!/usr/bin/env bash
# The folder lock of kestrel.exe under wine: however the data folder is named (drive
# and back slashes, a slash at the end or none, forward slashes, relative, from KS.INI
# or from --data), started from another folder, KESTREL.LCK is made in the data folder
# itself and a second copy on the same data is refused.
#
#   wine_lock_test.sh WINDOWS_BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/wine_helpers.sh"
wine_setup "$1"

# Drive K: of the prefix is the work folder, so that KS.INI's 20 characters can name it.
ln -sfn "$work" "$WINEPREFIX/dosdevices/k:"
trap 'rm -f "$WINEPREFIX/dosdevices/k:"; wine_cleanup' EXIT
make_sample "$win/kestrel-sample.exe" "$work/LEAGUE"
mkdir "$work/start"

# KS.INI with the data folder given, white on blue.
ks_ini() {
  python3 -c 'import sys; d=sys.argv[1].encode(); sys.stdout.buffer.write(d.ljust(20) + b" " * 275 + bytes([0, 0, 7, 0, 1, 0]))' "$1" \
    >"$work/start/KS.INI"
}

# NAME  KS.INI's folder ("" for no KS.INI)  --data's folder ("" for none)
cases=(
  'drive-back-slashes|K:\LEAGUE\|'
  'relative-ini|..\LEAGUE\|'
  'data-drive|||K:\LEAGUE'
  'data-drive-slash|||K:\LEAGUE\'
  'data-forward-slashes|||K:/LEAGUE'
  'data-relative|||..\LEAGUE'
)
for c in "${cases[@]}"; do
  IFS='|' read -r name ini _ data <<<"$c"
  rm -f "$work/start/KS.INI" "$work/LEAGUE/KESTREL.LCK"
  args=()
  [[ -n $ini ]] && ks_ini "$ini"
  [[ -n $data ]] && args=(--data "$data")
  start "$name" "$work/start" wine "$win/kestrel.exe" "${args[@]}"
  wait_for "main:$name" "Leagues: 6"
  [[ -f $work/LEAGUE/KESTREL.LCK ]] || fail "$name: no KESTREL.LCK in the data folder"
  [[ ! -e $work/start/KESTREL.LCK ]] || fail "$name: KESTREL.LCK made in the starting folder"
  grep -q ' KESTREL$' "$work/LEAGUE/KESTREL.LCK" || fail "$name: the lock file names no holder"
  start "$name-second" "$work/start" wine "$win/kestrel.exe" "${args[@]}"
  wait_for_exit "$name-second" 1
  quit_kestrel "$name"
  echo "$name: locked in the data folder"
done
echo "ok"
