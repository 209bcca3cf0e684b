#!/usr/bin/env bash
# A build where GoogleTest is missing: it configures with the tests off, says so and
# why, and builds the programs; the cross build, where its compiler is installed, with
# a GoogleTest source folder that is not there. Everything happens in a temporary
# directory, removed however the test ends.
#
#   without_googletest_test.sh SOURCE_DIR CMAKE
set -euo pipefail

source_dir=$1
cmake=$2

source "$(dirname "$0")/work_folder.sh" no-gtest

# said NAME PATTERN: whether configuring NAME said PATTERN (cmake wraps its messages).
said() {
  tr -s ' \n' '  ' <"$work/$1.log" | grep -q -- "$2"
}

# configured NAME ARG...: configures $work/NAME, which must say that the tests are off
# and hold no test.
configured() {
  local name=$1
  shift
  "$cmake" -S "$source_dir" -B "$work/$name" "$@" </dev/null >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; fail "the $name build without GoogleTest does not configure"; }
  said "$name" "The tests are off: .*GoogleTest" ||
    { cat "$work/$name.log" >&2; fail "the $name build does not say that the tests are off and why"; }
  (cd "$work/$name" && ctest -N </dev/null) | grep -qx "Total Tests: 0" ||
    fail "the $name build without GoogleTest still has tests"
}

configured unix -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$cmake" --build "$work/unix" -j4 </dev/null >"$work/unix-build.log" 2>&1 ||
  { tail -40 "$work/unix-build.log" >&2; fail "the programs do not build without GoogleTest"; }
for program in kestrel kestrel-sample kestrel-export kestrel-import kestrel-rename kestrel-restore kestrel-check kestrel-season; do
  [[ -x $(find "$work/unix" -name "$program" -type f | head -1) ]] || fail "$program was not built"
done
echo "unix: configured with the tests off, and the programs built"

if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  configured windows -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
    -DKESTREL_GTEST_SOURCE="$work/no-googletest"
  said windows "no GoogleTest source in $work/no-googletest" ||
    fail "the cross build does not name the missing GoogleTest source"
  "$cmake" --build "$work/windows" --target kestrel-check -j4 </dev/null >"$work/windows-build.log" 2>&1 ||
    { tail -40 "$work/windows-build.log" >&2; fail "the cross build does not build without GoogleTest"; }
  echo "windows: configured with the tests off, and kestrel-check built"
else
  echo "the mingw-w64 cross compiler is not installed: the cross build is left out"
fi
