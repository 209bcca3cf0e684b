#!/usr/bin/env bash
# Formats the C++ sources with .clang-format. Usage: scripts/format.sh [--check] [FILE...]
# (default: every tracked .cpp and .h); --check changes nothing and fails when a file
# would change.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
if [[ ${1:-} == --check ]]; then
  mode=(--dry-run -Werror)
  shift
fi
if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is missing (scripts/deps.sh extra installs it)" >&2
  exit 1
fi
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
  # The layer test's fixture is laid out as the test expects it.
  mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!tests/layers/fixture')
fi
clang-format "${mode[@]}" "${files[@]}"
