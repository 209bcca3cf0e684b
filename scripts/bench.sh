#!/usr/bin/env bash
# Builds in Release (build-bench/) and runs the benchmarks: the real program in a pty
# against its yardsticks, each figure a ratio of two things measured in the same run.
# The table of ratios is printed at the end and kept in build-bench/figures.md.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=Keys).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build test extra
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKESTREL_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j4 --target kestrel_bench
build-bench/bench/kestrel_bench --figures=build-bench/figures.md "$@"
