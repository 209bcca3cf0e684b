# Sourced by the package tests with a name: $work, a temporary directory removed however
# the test ends, and fail MESSAGE, which ends the test with the message.
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-$1.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
