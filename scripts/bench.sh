#!/usr/bin/env bash
# Builds in Release (build-bench/) and runs the benchmarks: the real program in a pty
# against its yardsticks, each figure a ratio of two things measured in the same run.
# The former build (the last one that drew through the curses library) is built from its
# commit into build-former/ and measured beside it on the same keys, where the clone has
# that commit. The table of ratios is printed at the end and kept in build-bench/figures.md.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=Keys).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build test extra
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKESTREL_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j4 --target kestrel_bench

former_commit=b29ea2872462497031e5bb29a3b1618fdc46eb9e
former=()
if git rev-parse -q --verify "$former_commit^{commit}" >/dev/null 2>&1; then
  if [[ "$(cat build-former/COMMIT 2>/dev/null)" != "$former_commit" ]]; then
    rm -rf build-former
    mkdir -p build-former/source
    git archive "$former_commit" | tar -x -C build-former/source
    cmake -S build-former/source -B build-former/build -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-former/build -j4 --target kestrel
    echo "$former_commit" >build-former/COMMIT
  fi
  former=(--former=build-former/build/kestrel)
else
  echo "bench.sh: commit $former_commit is not in this clone; the former build is not measured" >&2
fi
build-bench/bench/kestrel_bench --figures=build-bench/figures.md "${former[@]}" "$@"
