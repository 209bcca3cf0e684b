#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan + libFuzzer) and runs each for a while
# on a copy of its corpus in fuzz/corpus/<target>. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# (default 30 s each, every target). Prints the executions of each run; a finding stops
# the script with its reproducer left in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=(helpfile state_file index_browser ksini record_page terminal_input)
fi
bash scripts/deps.sh build extra
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DBUILD_TESTING=OFF -DKESTREL_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"${JOBS:-$(nproc)}" --target "${targets[@]/%/_fuzz}" >/dev/null
status=0
for t in "${targets[@]}"; do
  work="$PWD/build-fuzz/corpus/$t"
  findings="$PWD/build-fuzz/findings/$t"
  mkdir -p "$work" "$findings"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  log="build-fuzz/$t.log"
  if build-fuzz/fuzz/"${t}"_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$findings/" "$work" >"$log" 2>&1 </dev/null; then
    result=ok
  else
    result=FINDING
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  printf 'fuzz %-15s %10s executions in %ss: %s\n' "$t" "$runs" "$seconds" "$result"
  [[ $result == ok ]] || tail -n 30 "$log"
done
exit $status
