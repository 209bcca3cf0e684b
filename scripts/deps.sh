#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, when missing.
# Usage: scripts/deps.sh PURPOSE...  with PURPOSE one of
#   build   building and running the programs (the demo, the install)
#   test    what the tests add (the test script)
#   extra   what the benchmarks, the fuzz targets and the formatting add
set -euo pipefail

build=(cmake g++ make pkg-config libncurses-dev libcups2-dev)
test=(libgtest-dev libgmock-dev libvterm-dev tmux cups-daemon cups-client cups-bsd
      cups-core-drivers dpkg-dev lintian man-db groff-base g++-mingw-w64-x86-64 wine googletest
      python3)
extra=(libbenchmark-dev clang libclang-rt-14-dev clang-format)

if [[ $# -eq 0 ]]; then
  echo "usage: scripts/deps.sh build|test|extra..." >&2
  exit 2
fi
packages=()
for purpose in "$@"; do
  case $purpose in
    build) packages+=("${build[@]}") ;;
    test) packages+=("${test[@]}") ;;
    extra) packages+=("${extra[@]}") ;;
    *) echo "scripts/deps.sh: unknown purpose '$purpose' (build, test or extra)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "installing: ${missing[*]}"
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" </dev/null
fi
