#!/usr/bin/env bash
# Builds and runs every test: once in a normal build (build-test/), once under ASan and
# UBSan (build-asan/), with warnings as errors; build/ is left as it is. JOBS=N limits
# the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build test
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
(cd build-test && ctest --output-on-failure -j"$jobs" </dev/null)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON -DKESTREL_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$jobs" </dev/null)
# The Windows build under wine, where the cross compiler and wine are installed.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  bash scripts/test-windows.sh
fi
# A short run of every fuzz target (about 30 s each) where clang is at hand.
if command -v clang++ >/dev/null; then
  bash scripts/fuzz.sh 30
fi
