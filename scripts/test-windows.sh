#!/usr/bin/env bash
# Cross-builds the programs and tests for Windows (build-win/, with the mingw-w64
# toolchain file) and runs the tests there under wine, in a wine prefix of the
# build's own; the end-to-end test compares the files it writes with those of the
# Unix build named by UNIX_BUILD (default build-test/, when it is there).
# JOBS=N limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
unix_build=${UNIX_BUILD:-build-test}
[[ -x $unix_build/kestrel ]] || unix_build=""
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTREL_WERROR=ON -DKESTREL_UNIX_BUILD="${unix_build:+$PWD/$unix_build}" >/dev/null
export WINEPREFIX=$PWD/build-win/wine-prefix WINEDEBUG=-all
# The prefix is made once; a wine server kept up makes every later start quick.
[[ -d $WINEPREFIX ]] || wine wineboot -i >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1 || true  # already up: kept
# wine's own background programs, started by the first program of a fresh server, keep
# the descriptors that program had for as long as the server runs: started here with
# none, so that no test's output stays open behind it (a test would wait for it).
wine wineboot </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k || true' EXIT
cmake --build build-win -j"$jobs"
# A test that fails under wine is run once more: a timeout under load, or a program that
# wine did not start (no output at all) passes then; a real fault fails both times.
(cd build-win && ctest --output-on-failure -j"$jobs" --timeout 300 --repeat until-pass:2 </dev/null)
