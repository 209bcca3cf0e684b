#!/usr/bin/env bash
# Builds the program in build-demo/, makes the sample data set in demo/ and runs KESTREL on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" --target kestrel kestrel-sample
mkdir -p demo
[[ -f demo/KS.INI ]] || build-demo/kestrel-sample demo
cd demo && exec ../build-demo/kestrel
