#!/usr/bin/env bash
# Builds the program, makes the sample data set in demo/ and runs KESTREL on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target kestrel kestrel-sample
mkdir -p demo
if [[ -x build/kestrel-sample ]]; then
  [[ -f demo/KS.INI ]] || build/kestrel-sample demo
fi
cd demo && exec ../build/kestrel
