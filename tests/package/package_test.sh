#!/usr/bin/env bash
# The Debian package, round trip: build it with CPack from the build tree, check its
# dependencies and lintian, install it into a fresh dpkg root, run the installed
# kestrel on a sample data set in a pty, format the manual pages, complete the
# programs' options as bash does, and remove it.
# Everything happens in a temporary directory, removed however the test ends.
#
#   package_test.sh BUILD_DIR CPACK INSTALLED_MENU LICENSE [UNHARDENED]
#
# UNHARDENED: the lintian hardening tags the build earns on purpose (a pattern).
set -euo pipefail

readonly kSkip=77
build_dir=$1
cpack=$2
installed_menu=$3
licence=$4
unhardened=${5:-}

if ! command -v dpkg >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "SKIPPED: dpkg is not installed, so there is no Debian package to test"
  exit $kSkip
fi

source "$(dirname "$0")/work_folder.sh" package

# Building the package.
"$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" </dev/null >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$work"/out/kestrel_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single kestrel_*.deb: ${debs[*]}"
deb=${debs[0]}
echo "built $(basename "$deb")"

# The declared dependencies are exactly the packages of the libraries the programs
# link, each with a floor no lower than the symbols they use need.
dpkg-deb -x "$deb" "$work/contents"
declared=$(dpkg-deb -f "$deb" Depends)
if command -v dpkg-shlibdeps >/dev/null; then
  mkdir -p "$work/shlibs/debian"
  printf 'Source: kestrel\n\nPackage: kestrel\nArchitecture: any\n' >"$work/shlibs/debian/control"
  needed=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$work"/contents/usr/bin/* 2>/dev/null) ||
    fail "dpkg-shlibdeps could not read the programs"
  needed=${needed#shlibs:Depends=}
  names() { tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort; }
  [[ $(names <<<"$declared") == "$(names <<<"$needed")" ]] ||
    fail "Depends is '$declared' but the programs need '$needed'"
  while read -r package floor; do
    [[ -n $floor ]] || continue
    have=$(tr ',' '\n' <<<"$declared" | sed -n "s/^ *$package (>= \(.*\))$/\1/p")
    [[ -n $have ]] && dpkg --compare-versions "$have" ge "$floor" ||
      fail "$package is declared '${have:-without a version}' but the programs need >= $floor"
  done < <(tr ',' '\n' <<<"$needed" | sed -n 's/^ *\([^ ]*\) (>= \(.*\))$/\1 \2/p')
  echo "dependencies: $declared"
  # The print client library is loaded only to print, so it is recommended instead.
  recommended=$(dpkg-deb -f "$deb" Recommends)
  [[ $recommended =~ (^|, )libcups2( |,|$) ]] ||
    fail "Recommends is '$recommended', without libcups2 (loaded only to print)"
  echo "recommends: $recommended"
else
  echo "dpkg-shlibdeps is not installed (dpkg-dev): the dependency check is left out"
fi

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }
  # Hardening tags are only informational to lintian, but each is a fault here unless the
  # build leaves that hardening out on purpose.
  missing=$(grep -oE ': hardening-[a-z-]+' "$work/lintian.log" | cut -c3- | sort -u |
            { [[ -z $unhardened ]] && cat || grep -vxE "$unhardened"; } || true)
  [[ -z $missing ]] ||
    { cat "$work/lintian.log" >&2; fail "lintian reports missing hardening: ${missing//$'\n'/, }"; }
  echo "lintian: no errors, no warnings, no hardening tags${unhardened:+ beyond what this build leaves out ($unhardened)}"
else
  echo "lintian is not installed: the lintian check is left out"
fi

# A fresh dpkg root that knows this machine's installed packages, so that dpkg checks
# the dependencies against the libraries the installed programs will run with.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
touch "$root/var/lib/dpkg/available"
dpkg_root=(dpkg --root="$root" --log=/dev/null)
[[ $(id -u) -eq 0 ]] || dpkg_root+=(--force-not-root)

"${dpkg_root[@]}" --install "$deb" </dev/null >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
[[ $("${dpkg_root[@]}" --status kestrel | sed -n 's/^Status: //p') == "install ok installed" ]] ||
  fail "dpkg does not list kestrel as installed"

# The long options an installed program's usage names, one a line.
usage_options() {
  "$root/usr/bin/$1" --help | grep -oE '(^|[[ (])--[a-z][a-z-]*' | sed 's/^[[ (]//' | sort -u
}
# A section of the formatted page, from its heading to the next.
section() { sed -n "/^$1\$/,/^[A-Z]/p" "$work/page.txt"; }

# Every program has its page, and the pages format without a warning.
programs=()
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  programs+=("$name")
  [[ -x $program ]] || fail "$name is not executable"
  [[ -f $root/usr/share/man/man1/$name.1.gz ]] || fail "$name has no manual page"
done
[[ ${programs[*]} == "kestrel kestrel-check kestrel-export kestrel-import kestrel-rename kestrel-restore kestrel-sample kestrel-season" ]] ||
  fail "the package holds the programs '${programs[*]}'"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  [[ -x $root/usr/bin/$name ]] || fail "the page $name(1) has no program"
  LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" >"$work/page.txt" 2>"$work/page.err" ||
    fail "man -l $name.1.gz failed: $(cat "$work/page.err")"
  [[ ! -s $work/page.err ]] || fail "man -l $name.1.gz warns: $(cat "$work/page.err")"
  grep -q "^NAME" "$work/page.txt" && grep -Eq "^ +$name +- " "$work/page.txt" ||
    fail "the page $name(1) has no NAME line for $name"
  # The sections man-pages(7) orders come in its order.
  awk -v page="$name" '
    BEGIN { n = split("NAME|SYNOPSIS|DESCRIPTION|OPTIONS|EXIT STATUS|ENVIRONMENT|FILES|EXAMPLES|SEE ALSO", order, "|")
            for (k = 1; k <= n; k++) rank[order[k]] = k }
    $0 in rank { if (rank[$0] < last) { print page ": " $0 " comes after " seen; bad = 1 }
                 last = rank[$0]; seen = $0 }
    END { exit bad }' "$work/page.txt" >&2 || fail "the sections of $name(1) are out of order"
  for variable in NO_COLOR KESTREL_DATA; do
    section ENVIRONMENT | grep -Eq "^ +$variable$" || fail "$name(1) has no $variable under ENVIRONMENT"
  done
  # A name may break at its hyphen: the lines are joined first.
  [[ $name == kestrel-check ]] || section "SEE ALSO" | sed 's/^ *//' | tr -d '\n' | grep -q 'kestrel-check(1)' ||
    fail "$name(1) does not name kestrel-check(1) under SEE ALSO"
  # Every option the usage names is an item of OPTIONS.
  for option in $(usage_options "$name"); do
    section OPTIONS | grep -Eq -- "^ {7}(.*[ ,])?$option([ ,=]|$)" || fail "$name(1) has no item for $option"
  done
  # A font escape written as a control character leaves the font open and prints its
  # letter: the page's source holds none.
  ! zcat "$page" | LC_ALL=C grep -nP '[\x00-\x08\x0b-\x1f\x7f]' >&2 ||
    fail "the source of $name(1) holds a control character"
done
echo "manual pages: ${programs[*]}"

# Bash completion: each program's file where bash-completion finds it, offering every
# option the program's usage names, and the arguments that follow.
completions=$root/usr/share/bash-completion/completions
completed() { # PROGRAM WORD...: what completing the last word offers, one a line
  bash --norc --noprofile -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    function=$(complete -p "$1"); function=${function#*-F }; ${function%% *}
    printf "%s\n" "${COMPREPLY[@]}"' completion "$completions/$1" "$@"
}
for name in "${programs[@]}"; do
  [[ -f $completions/$name ]] || fail "$name has no bash completion in /usr/share/bash-completion/completions"
  offered=$(completed "$name" -)
  for option in $(usage_options "$name"); do
    grep -qx -- "$option" <<<"$offered" || fail "bash completion of $name does not offer $option"
  done
done
league=$work/completion/league
mkdir -p "$league/BACKUP/20260101_080000_reindex"
while IFS='|' read -r expected line; do
  read -ra words <<<"$line"
  got=$(completed "${words[@]}")
  [[ $got == "$expected" ]] || fail "bash completion of '$line' offers '$got', not '$expected'"
done <<CASES
$league|kestrel --data ${league%ague}
$league|kestrel --data = ${league%ague}
$league|kestrel-check --json ${league%ague}
PLAYER|kestrel-export $league pl
TEAMS|kestrel-import --apply $league te
league|kestrel-rename $league le
20260101_080000_reindex|kestrel-restore --yes $league 2026
|kestrel-sample $league ${league%ague}
$league|kestrel-season --cut-off 07/31/97 ${league%ague}
|kestrel-season $league --cut-off 07/31/97 ${league%ague}
CASES
echo "bash completion: ${programs[*]}"

# The documents: compressed where Debian's policy asks it, the README without the
# paths of a source tree, and the copyright file's licence text that of LICENSE.
doc=$root/usr/share/doc/kestrel
for document in README.gz handover.md.gz changelog.gz copyright; do
  [[ -f $doc/$document ]] || fail "/usr/share/doc/kestrel/$document is missing"
done
! zgrep -nE '(build|scripts|src|docs)/|\.sh\b' "$doc/README.gz" >&2 ||
  fail "the installed README names files of the source tree"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file does not name the Expat licence"
# The stand-alone licence paragraph: its text is every line after its first.
awk 'on; prev == "" && $0 == "License: Expat" { on = 1 } { prev = $0 }' "$doc/copyright" |
  sed 's/^ //; s/^\.$//' >"$work/licence.txt"
sed '1,/^Copyright (c)/d' "$licence" | sed '/./,$!d' >"$work/permission.txt"
cmp -s "$work/licence.txt" "$work/permission.txt" ||
  fail "the copyright file's licence is not the text of LICENSE: $(diff "$work/permission.txt" "$work/licence.txt")"
grep -q "^Copyright: $(sed -n 's/^Copyright (c) //p' "$licence")$" "$doc/copyright" ||
  fail "the copyright file's holder is not the one LICENSE names"
echo "documents: $(cd "$doc" && echo *)"

# The installed programs: a sample data set, and the main menu on it.
"$root/usr/bin/kestrel-sample" "$work/league" </dev/null >/dev/null || fail "kestrel-sample failed"
"$installed_menu" "$root/usr/bin/kestrel" "$work/league" </dev/null || fail "the installed kestrel did not run"
# The installed help text is the sample's, and the program finds it when the folder it
# starts in has none of its own.
cmp -s "$root/usr/share/kestrel/KESTREL.DAT" "$work/league/KESTREL.DAT" ||
  fail "the installed help text is not the one kestrel-sample writes"
rm "$work/league/KESTREL.DAT"
"$installed_menu" "$root/usr/bin/kestrel" "$work/league" --help-text </dev/null ||
  fail "the installed kestrel did not show the installed help text"
"$root/usr/bin/kestrel-export" "$work/league" PLAYER "$work/players.csv" </dev/null ||
  fail "kestrel-export failed"
[[ $(wc -l <"$work/players.csv") -eq 451 ]] || fail "kestrel-export did not write a header and 450 players"
"$root/usr/bin/kestrel-check" "$work/league" </dev/null >"$work/check.txt" ||
  fail "kestrel-check found the sample data set unsound: $(cat "$work/check.txt")"
"$root/usr/bin/kestrel-restore" "$work/league" </dev/null >"$work/backups.txt" || fail "kestrel-restore failed"
grep -Eq "^no backups in|^ +no\. +date" "$work/backups.txt" && ! grep -q DAMAGED "$work/backups.txt" ||
  fail "kestrel-restore did not list the backups: $(cat "$work/backups.txt")"

# Removing it leaves nothing of it behind.
"${dpkg_root[@]}" --purge kestrel </dev/null >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg could not remove the package"; }
left=$(find "$root/usr" -mindepth 1 2>/dev/null || true)
[[ -z $left ]] || fail "files left after removal: $left"
[[ -z $("${dpkg_root[@]}" --status kestrel 2>/dev/null | sed -n 's/^Status: //p') ]] ||
  fail "dpkg still lists kestrel after the purge"
echo "installed, run and removed"
