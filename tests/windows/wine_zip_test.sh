#!/usr/bin/env bash
# The Windows ZIP as a volunteer gets it: made by cpack from the cross build (into a
# folder of its own), unpacked into a fresh folder, and its programs run from there
# under wine. The unpacked kestrel-sample.exe makes a data set elsewhere, without its
# own help text, so that F1 in the unpacked kestrel.exe must find the KESTREL.DAT
# beside the program.
#
#   wine_zip_test.sh WINDOWS_BUILD_DIR CPACK_COMMAND
set -euo pipefail
source "$(dirname "$0")/wine_helpers.sh"
[[ $# -eq 2 ]] || { echo "usage: wine_zip_test.sh WINDOWS_BUILD_DIR CPACK_COMMAND" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
wine_setup "$1"
cpack=$2

(cd "$work" && "$cpack" -G ZIP --config "$win/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log") ||
  fail "cpack: $(cat "$work/cpack.log")"
zips=("$work"/pkg/kestrel-*-windows-x64.zip)
[[ ${#zips[@]} == 1 && -f ${zips[0]} ]] || fail "cpack made no single ZIP: $(ls "$work/pkg")"
mkdir "$work/unpacked"
if command -v unzip >/dev/null; then
  unzip -q "${zips[0]}" -d "$work/unpacked"
else
  python3 -m zipfile -e "${zips[0]}" "$work/unpacked"
fi

# One folder at the top, holding the programs, the help text, the README, the licence and
# kestrel-check's manual page.
tops=("$work"/unpacked/*)
[[ ${#tops[@]} == 1 && -d ${tops[0]} ]] || fail "the ZIP does not hold one folder at its top"
kit=${tops[0]}
folder=$(basename "$kit")
expected="KESTREL.DAT LICENSE.TXT README.TXT kestrel-check.exe kestrel-check.txt kestrel-export.exe kestrel-import.exe kestrel-rename.exe kestrel-restore.exe kestrel-sample.exe kestrel-season.exe kestrel.exe"
[[ $(cd "$kit" && LC_ALL=C ls | xargs) == "$expected" ]] ||
  fail "the ZIP holds $(cd "$kit" && LC_ALL=C ls | xargs), not $expected"
cmp "$kit/KESTREL.DAT" "$win/share/KESTREL.DAT" >&2 || fail "the ZIP's KESTREL.DAT is not the built help text"

# The texts end every line with CR LF, and read without the CRs as their sources do.
for text in README.TXT LICENSE.TXT kestrel-check.txt; do
  [[ -s $kit/$text ]] || fail "the ZIP's $text is empty"
  ! tr -d '\r' <"$kit/$text" | cmp -s - "$kit/$text" || fail "the ZIP's $text has no CRs"
  ! grep -qv $'\r$' "$kit/$text" || fail "a line of the ZIP's $text does not end with CR LF"
done
tr -d '\r' <"$kit/LICENSE.TXT" | cmp - "$source_dir/LICENSE" >&2 || fail "the ZIP's LICENSE.TXT is not the licence"
sed "s/@kestrel_zip_folder@/$folder/g" "$source_dir/docs/README.windows.txt" >"$work/README.expected"
tr -d '\r' <"$kit/README.TXT" | cmp - "$work/README.expected" >&2 || fail "the ZIP's README.TXT is not the Windows README"
grep -qF "kestrel-check [--json] data-dir" "$kit/kestrel-check.txt" || fail "kestrel-check.txt is not its manual page"
! grep -q $'\b' "$kit/kestrel-check.txt" || fail "kestrel-check.txt has overstruck characters"

# README.TXT's commands name the programs where unzipping into C:\ puts them.
grep -qF "C:\\$folder\\kestrel.exe" "$kit/README.TXT" || fail "README.TXT does not give the path C:\\$folder\\kestrel.exe"
! grep -oE 'C:\\[^\\ ]+\\kestrel[a-z-]*\.exe' "$kit/README.TXT" | grep -vF "C:\\$folder\\" ||
  fail "README.TXT names the programs in another folder than $folder"

# The unpacked programs: a sample set, sound by kestrel-check, and help on F1.
make_sample "$kit/kestrel-sample.exe" "$work/league"
rm "$work/league/KESTREL.DAT"
(cd "$work/league" && wine "$kit/kestrel-check.exe" . >"$work/check.out" 2>&1) ||
  fail "kestrel-check from the ZIP: $(cat "$work/check.out")"
grep -qF "sound: no problems found" "$work/check.out" || fail "kestrel-check from the ZIP: $(cat "$work/check.out")"
start kit "$work/league" wine "$kit/kestrel.exe"
wait_for main:kit "Leagues: 6  Teams: 40"
keys main:kit F1
wait_for main:kit "[ HELP TOPIC ]"
wait_for main:kit "KESTREL is the global edit and maintenance utility"
keys main:kit Escape
wait_for main:kit "Leagues: 6  Teams: 40"
quit_kestrel kit
echo "ok"
